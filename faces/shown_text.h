#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/plan_item.h"

namespace zolvane::faces {

// How the faces show the system's names: as UTF-8, each byte that is not
// part of valid UTF-8 (on Windows, each lone surrogate) as U+FFFD, and a byte
// order mark at the start dropped, as a name decoded by itself shows it. The
// name itself is never rebuilt from this.
[[nodiscard]] std::string shown_name(RenamePlan::native_view name);
// A path's last component, and a whole path, shown so.
[[nodiscard]] std::string shown_name(const std::filesystem::path& path);
[[nodiscard]] std::string shown_path(const std::filesystem::path& path);
// A UTF-8 text of the program's or the system's (which may hold a name that
// is not UTF-8) shown so.
[[nodiscard]] std::string shown_text(std::string_view utf8);

// A message shows a name, a path or a system text of any length in a few
// lines: past this many UTF-16 units, the middle gives way to "…". Any name a
// file system accepts (255 bytes or UTF-16 units) is still shown whole.
inline constexpr std::size_t message_text_limit = 512;

// `utf8` (valid UTF-8) elided so; whole characters are kept at both ends.
[[nodiscard]] std::string elided_middle(std::string_view utf8);

}  // namespace zolvane::faces
