#include <CLI/CLI.hpp>

#include "cli/terminal/cli_docs.h"
#include "cli/terminal/terminal.h"

namespace {

using namespace zolvane;

int run(int argc, char** argv)
{
    const std::vector<std::string> arguments = terminal::utf8_arguments(argc, argv);
    CLI::App app{"Give all files of a folder new names in one go", "zolvane-cli"};
    app.require_subcommand(1);

    std::string shell;
    CLI::App* completion = app.add_subcommand("completion", "Print a completion script for a shell");
    completion->add_option("shell", shell)->required()->check(CLI::IsMember({"bash", "zsh", "fish", "powershell"}));
    // The manual page, written at build time; not offered in --help.
    CLI::App* man = app.add_subcommand("man-page");
    man->group("");

    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend() - 1);
    try {
        app.parse(std::move(reversed));
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? 0 : 64;
    }
    if (*man) {
        terminal::write(terminal::Stream::out, terminal::man_page(app, "0.1"));
    } else if (*completion) {
        const terminal::Shell which = shell == "bash"   ? terminal::Shell::bash
                                      : shell == "zsh"  ? terminal::Shell::zsh
                                      : shell == "fish" ? terminal::Shell::fish
                                                        : terminal::Shell::powershell;
        terminal::write(terminal::Stream::out, terminal::completion_script(app, which));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return run(argc, argv); }
