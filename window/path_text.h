#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <QString>

namespace zolvane {

// A folder typed or chosen in the window as a path, encoded the way the
// platform encodes file names (UTF-8 on Linux, UTF-16 on Windows).
[[nodiscard]] std::filesystem::path path_from_text(const QString& text);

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
// path) for display.
[[nodiscard]] QString system_text(const std::string& text);

}  // namespace zolvane
