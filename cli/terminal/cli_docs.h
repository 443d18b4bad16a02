#pragma once

#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace zolvane::terminal {

enum class Shell { bash, zsh, fish, powershell };

// The manual page (roff) and the shells' completion scripts, each read from
// the program's own option table, so nothing of them is written by hand.
[[nodiscard]] std::string man_page(const CLI::App& app, std::string_view version);
[[nodiscard]] std::string completion_script(const CLI::App& app, Shell shell);

}  // namespace zolvane::terminal
