#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zolvane::base {

// False for a name that Windows cannot keep as a file's name exactly as
// given: a device name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9 and
// COM¹ to LPT³, in any letter case, also with spaces or an extension after
// it), a name holding one of < > : " / \ | ? * or a control character, or one
// that ends in a dot or a space. Without the long path form the system would
// open the device, a stream of another file, or a name with the dot or space
// dropped; with it, a file Explorer cannot handle.
[[nodiscard]] bool windows_can_hold(std::wstring_view name);

// A fully qualified path ('C:\...' or '\\server\share\...', either slash) in
// the long path form, '\\?\C:\...' or '\\?\UNC\server\share\...', with its
// "." and ".." components resolved by their text, since that form takes every
// component as it stands. A path already in that form, or not fully
// qualified, comes back unchanged.
[[nodiscard]] std::wstring long_path_form(std::wstring_view path);

#ifdef _WIN32
// The text to hand the system for `path`: made absolute against the current
// folder without the system's trimming of names, then in the long path form,
// so that folders deeper than 260 characters work and every name is taken
// exactly as planned.
[[nodiscard]] std::wstring system_path(const std::filesystem::path& path);
#endif

}  // namespace zolvane::base
