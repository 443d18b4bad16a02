/*
 * Compares a copy with its original byte by byte. The system half opens both and checks their type
 * and size, then equal chunks are read from each and compared until both end together, with the
 * watch hearing the running count between chunks.
 */
#include "carry/same_contents.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "carry/same_contents_platform.h"

namespace zolvane::carry_detail {

namespace {

// 256 KiB per file, and both buffers come from one allocation.
constexpr std::size_t chunk_size = std::size_t{1} << 18;

}  // namespace

std::error_code same_contents(const std::filesystem::path& copy, const std::filesystem::path& original,
                              ChunkWatch& watch, bool& same)
{
    // Cleared first, so every early return, error or not, answers "not the same".
    same = false;
    base::OwnedHandle ours;
    base::OwnedHandle theirs;
    bool comparable = false;
    if (std::error_code ec = open_to_compare(copy, original, ours, theirs, comparable); ec || !comparable) {
        return ec;
    }
    const std::unique_ptr<char[]> buffers(new char[2 * chunk_size]);
    char* const a = buffers.get();
    char* const b = a + chunk_size;
    std::uint64_t compared = 0;
    for (;;) {
        std::size_t got_a = 0;
        std::size_t got_b = 0;
        if (std::error_code ec = read_chunk(ours, a, chunk_size, got_a)) {
            return ec;
        }
        if (std::error_code ec = read_chunk(theirs, b, chunk_size, got_b)) {
            return ec;
        }
        // A read falls short only at a file's end, so differing counts mean the lengths no longer
        // match.
        if (got_a != got_b || std::memcmp(a, b, got_a) != 0) {
            return {};
        }
        // Both ended at the same point, with every byte before it equal.
        if (got_a == 0) {
            same = true;
            return {};
        }
        compared += got_a;
        if (!watch.go_on(compared)) {
            return std::make_error_code(std::errc::operation_canceled);
        }
    }
}

}  // namespace zolvane::carry_detail
