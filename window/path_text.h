#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <QString>

namespace zolvane {

// A folder typed or chosen in the window as a path, encoded the way the
// platform encodes file names (UTF-8 on Linux, UTF-16 on Windows).
[[nodiscard]] std::filesystem::path path_from_text(const QString& text);

// A whole path for display, as path_from_text reads it back.
[[nodiscard]] QString path_text(const std::filesystem::path& path);

// A path's last component for display. Bytes that are not valid UTF-8 are
// shown with replacement characters; the path itself is never rebuilt from it.
[[nodiscard]] QString name_text(const std::filesystem::path& path);
#ifndef _WIN32
// The same for a name as the system's bytes.
[[nodiscard]] QString name_text(std::string_view name);
#endif

// A UTF-8 text of the program's own (a catalogue entry, a failure code).
[[nodiscard]] QString utf8_text(std::string_view text);

// A text from the operating system (an error description, possibly holding a
// path) for display. The carrier and the planner give these in UTF-8 on every
// platform, never in the ANSI code page.
[[nodiscard]] QString system_text(const std::string& text);

// A dialog shows a name, a path or a system text of any length in a few
// lines: past this many characters, the middle gives way to "…". Any name a
// file system accepts (255 bytes or UTF-16 units) is still shown whole.
inline constexpr qsizetype dialog_text_limit = 512;

[[nodiscard]] QString elided_middle(const QString& text);

}  // namespace zolvane
