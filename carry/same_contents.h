#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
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

// Fills `buffer` with up to `size` bytes of one file, as far as it goes:
// `got` is less than `size` only at its end.
using ReadChunk = std::function<std::error_code(char* buffer, std::size_t size, std::size_t& got)>;

// The comparison itself, once both files are open and of the same size:
// each system's same_contents opens them and reads through `ours` and
// `theirs`.
[[nodiscard]] std::error_code same_chunks(const ReadChunk& ours, const ReadChunk& theirs, ChunkWatch& watch,
                                          bool& same);

}  // namespace zolvane::carry_detail
