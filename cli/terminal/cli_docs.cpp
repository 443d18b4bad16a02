#include "cli/terminal/cli_docs.h"

#include <CLI/CLI.hpp>

namespace zolvane::terminal {

std::string man_page(const CLI::App& app, std::string_view version)
{
    return ".TH ZOLVANE-CLI 1 \"\" \"zolvane-cli " + std::string(version) + "\"\n.SH NAME\n" + app.get_name() + "\n";
}

std::string completion_script(const CLI::App& app, Shell) { return "# " + app.get_name() + "\n"; }

}  // namespace zolvane::terminal
