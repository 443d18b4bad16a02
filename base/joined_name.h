#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zolvane::base {

// A name's bytes (UTF-8 on Windows) as the system's text: the bytes
// themselves on POSIX, converted on Windows.
#ifdef _WIN32
using NativeName = std::wstring;
#else
using NativeName = std::string_view;
#endif
[[nodiscard]] NativeName native_name(std::string_view name);

// The text of `folder` that a name is appended to, ending where the name
// begins.
[[nodiscard]] std::filesystem::path::string_type folder_head(const std::filesystem::path& folder);

// `folder` and a name (UTF-8 on Windows) joined. On Windows they are joined
// as texts: the path operator would take a name such as 'a:b.txt' for a path
// on drive A: and drop the folder.
[[nodiscard]] std::filesystem::path joined_name(const std::filesystem::path& folder, std::string_view name);

}  // namespace zolvane::base
