/*
 * Entry point of the command-line tool. It turns the arguments into UTF-8, declares the global
 * options and the plan, run, undo and runs subcommands with CLI11, and parses them. It then hands
 * exactly one command the shared Session. The hidden man-page subcommand and the completion
 * subcommand only print text made from the app's own definitions, and they return early. Only the
 * four working commands get a stop token tied to Ctrl-C, and the exit status is the command's
 * ExitCode as an int.
 */
#include <sstream>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/terminal/cli_docs.h"
#include "cli/terminal/terminal.h"

namespace {

using namespace zolvane;

// What the exit status tells, for --help and so for the manual page.
constexpr const char* exit_status_text =
    "Exit status:\n"
    "  0    everything done, or the plan made\n"
    "  1    nothing done: a setting refused, the question answered no, or every item failed\n"
    "  2    partly done: some items failed, or the work stopped part-way\n"
    "  64   usage: an unknown option, a missing value, or run/undo without a terminal and without --yes\n"
    "  130  stopped by Ctrl-C at the next safe point: nothing half-made, undo takes back what was done";

int run(int argc, char** argv)
{
    const std::vector<std::string> arguments = terminal::utf8_arguments(argc, argv);
    CLI::App app{"Give all files of a folder new names in one go, with an Undo that outlives the program",
                 "zolvane-cli"};
    // Exactly one subcommand: giving none or two is a parse error, which becomes exit status 64.
    app.require_subcommand(1);
    app.footer(exit_status_text);

    // The locale's language is the default; --lang overrides it, and only "en" and "zh" pass its
    // check.
    std::string lang = terminal::user_language();
    cli::Session session;
    app.add_option("--lang", lang, "The language of the texts (else the locale's)")->check(CLI::IsMember({"en", "zh"}));
    app.add_flag("--json", session.json, "One JSON document on standard output");
    app.add_flag("--quiet,-q", session.quiet, "No progress line, and no plan lines before a run");

    cli::SettingsArguments settings;
    CLI::App* plan = app.add_subcommand("plan", "Print the plan: every file's new name; touches nothing");
    // plan and run fill the same SettingsArguments; only one of them can be given, so the two
    // never mix.
    cli::add_settings_options(*plan, settings);
    CLI::App* run_command = app.add_subcommand("run", "Print the plan, ask, and carry out exactly that plan");
    cli::add_settings_options(*run_command, settings);
    // run and undo both set the same session.yes.
    run_command->add_flag("--yes,-y", session.yes, "Go ahead without asking");
    CLI::App* undo = app.add_subcommand("undo", "Take back the last run, made here or in the window");
    undo->add_flag("--yes,-y", session.yes, "Go ahead without asking");
    CLI::App* runs = app.add_subcommand("runs", "List the runs kept for Undo, newest first");
    for (CLI::App* command : {plan, run_command, undo, runs}) {
        // Lets the global options, such as --json, also come after the subcommand name; they are
        // passed up to the parent app.
        command->fallthrough();
    }

    std::string shell;
    CLI::App* completion = app.add_subcommand("completion", "Print a completion script for a shell");
    completion->add_option("shell", shell)->required()->check(CLI::IsMember({"bash", "zsh", "fish", "powershell"}));
    // The manual page, written at build time; not offered in --help.
    CLI::App* man = app.add_subcommand("man-page");
    man->group("");

    // CLI11 takes a vector of arguments in reverse order, and the program name is left out:
    // "zolvane-cli run --yes" becomes {"--yes", "run"}.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend() - 1);
    try {
        app.parse(std::move(reversed));
    } catch (const CLI::ParseError& error) {
        // Through the terminal's own writes, so that a value typed in any
        // language reaches a Windows console whole.
        std::ostringstream out;
        std::ostringstream err;
        // app.exit prints the help or the error text and returns 0 for --help, so help still exits
        // 0 while every real parse error becomes 64.
        const int code = app.exit(error, out, err);
        terminal::write(terminal::Stream::out, out.str());
        terminal::write(terminal::Stream::err, err.str());
        return code == 0 ? 0 : static_cast<int>(cli::ExitCode::usage);
    }
    // Any value but "zh" means English.
    session.lang = lang == "zh" ? faces::Language::chinese : faces::Language::english;

    if (*man) {
        terminal::write(terminal::Stream::out, terminal::man_page(app, ZOLVANE_VERSION));
        return 0;
    }
    if (*completion) {
        const terminal::Shell which = shell == "bash"   ? terminal::Shell::bash
                                      : shell == "zsh"  ? terminal::Shell::zsh
                                      : shell == "fish" ? terminal::Shell::fish
                                                        : terminal::Shell::powershell;
        terminal::write(terminal::Stream::out, terminal::completion_script(app, which));
        return 0;
    }

    // The first Ctrl-C asks the work to stop at its next safe point.
    std::stop_source stop;
    terminal::stop_on_interrupt(stop);
    // The stop source lives until run returns, so it outlasts the command that holds its token.
    session.stop = stop.get_token();
    cli::ExitCode code = cli::ExitCode::done;
    // One of these four is always set when this point is reached, since the other two subcommands
    // return above.
    if (*plan) {
        code = cli::plan_command(session, settings);
    } else if (*run_command) {
        code = cli::run_command(session, settings);
    } else if (*undo) {
        code = cli::undo_command(session);
    } else if (*runs) {
        code = cli::runs_command(session);
    }
    return static_cast<int>(code);
}

}  // namespace

int main(int argc, char** argv) { return run(argc, argv); }
