#pragma once

#include <filesystem>
#include <system_error>

#include "carry/carry_ways.h"

namespace zolvane::carry_detail {

// Whether a copy holds its original's bytes, read side by side in chunks:
// the one proof that removing the copy loses nothing where the disk keeps no
// change time, or where an editor put the modification time back. The copy's
// own name is not followed; the original's is. `watch` hears of the bytes of
// the copy compared so far, between chunks, and a false answer ends the
// comparison with std::errc::operation_canceled. A copy that is no longer a
// regular file is not the same.
[[nodiscard]] std::error_code same_contents(const std::filesystem::path& copy, const std::filesystem::path& original,
                                            ChunkWatch& watch, bool& same);

}  // namespace zolvane::carry_detail
