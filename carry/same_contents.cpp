#include "carry/same_contents.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace zolvane::carry_detail {

namespace {

constexpr std::size_t chunk_size = std::size_t{1} << 18;

}  // namespace

std::error_code same_chunks(const ReadChunk& ours, const ReadChunk& theirs, ChunkWatch& watch, bool& same)
{
    same = false;
    const std::unique_ptr<char[]> buffers(new char[2 * chunk_size]);
    char* const a = buffers.get();
    char* const b = a + chunk_size;
    std::uint64_t compared = 0;
    for (;;) {
        std::size_t got_a = 0;
        std::size_t got_b = 0;
        if (std::error_code ec = ours(a, chunk_size, got_a)) {
            return ec;
        }
        if (std::error_code ec = theirs(b, chunk_size, got_b)) {
            return ec;
        }
        if (got_a != got_b || std::memcmp(a, b, got_a) != 0) {
            return {};
        }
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
