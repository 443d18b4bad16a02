#pragma once

#include <filesystem>
#include <system_error>

#include "carry/file_identity.h"

namespace zolvane {

// Copies src to dst with contents, permission bits, access and modification
// times and extended attributes; never replaces an existing entry at dst, and
// removes a target it created itself if the copy fails.
[[nodiscard]] std::error_code copy_no_replace(const std::filesystem::path& src, const std::filesystem::path& dst);
// The same, and on success the identity of the finished copy, taken from the
// open file after its times were set, so no one else's file is taken for it.
[[nodiscard]] std::error_code copy_no_replace(const std::filesystem::path& src, const std::filesystem::path& dst,
                                              FileIdentity& made);

}  // namespace zolvane
