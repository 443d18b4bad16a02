#pragma once

#include <filesystem>
#include <system_error>

namespace zolvane {

// Moves src to dst within one folder; never replaces an existing entry at dst,
// a dangling link included. A taken dst gives std::errc::file_exists (on
// Windows the system's ERROR_ALREADY_EXISTS, or ERROR_FILE_EXISTS where the
// system reports that one). On Windows a target name that Windows cannot hold
// (base::windows_can_hold) gives ERROR_INVALID_NAME, for the copy too.
[[nodiscard]] std::error_code move_no_replace(const std::filesystem::path& src, const std::filesystem::path& dst);

}  // namespace zolvane
