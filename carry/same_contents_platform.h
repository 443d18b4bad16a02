#pragma once

#include <cstddef>
#include <filesystem>
#include <system_error>

#include "base/system_call.h"

namespace zolvane::carry_detail {

// Each system's half of same_contents, in same_contents_posix.cpp and
// same_contents_windows.cpp.

// Opens the copy (its name not followed) and the original for a reading side
// by side; `comparable` false where the two cannot hold the same bytes: the
// copy is no longer a regular file, or their sizes differ.
[[nodiscard]] std::error_code open_to_compare(const std::filesystem::path& copy, const std::filesystem::path& original,
                                              base::OwnedHandle& ours, base::OwnedHandle& theirs, bool& comparable);

// Fills `buffer` with up to `size` bytes, as far as the file goes: a read may
// return less than asked before the end (FUSE, network file systems).
[[nodiscard]] std::error_code read_chunk(const base::OwnedHandle& file, char* buffer, std::size_t size,
                                         std::size_t& got);

}  // namespace zolvane::carry_detail
