#pragma once

#include <filesystem>
#include <functional>
#include <system_error>

namespace zolvane {

// Moves src to dst within one folder; never replaces an existing entry at dst,
// a dangling link included. A taken dst gives std::errc::file_exists (on
// Windows the system's ERROR_ALREADY_EXISTS, or ERROR_FILE_EXISTS where the
// system reports that one). On Windows a target name that Windows cannot hold
// (base::windows_can_hold) gives ERROR_INVALID_NAME, for the copy too.
[[nodiscard]] std::error_code move_no_replace(const std::filesystem::path& src, const std::filesystem::path& dst);

// Told the hidden name a file is about to step aside under, in its folder,
// where its new name differs from its old one only in case and the folder
// cannot rename it in place; a journal records it first, so that a kill
// between the two steps leaves nothing hidden. False: the file stays where it
// is and the move fails with std::errc::operation_canceled.
using BeforeAside = std::function<bool(const std::filesystem::path& hidden)>;

// move_no_replace, telling `before_aside` (when set) of a step aside first.
[[nodiscard]] std::error_code move_no_replace(const std::filesystem::path& src, const std::filesystem::path& dst,
                                              const BeforeAside& before_aside);

}  // namespace zolvane
