#include "carry/same_contents.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/system_call.h"

namespace zolvane::carry_detail {

namespace {

constexpr std::size_t chunk_size = std::size_t{1} << 18;

// Fills `buffer` as far as the file goes: a read may return less than asked
// before the end (FUSE, network file systems).
std::error_code _read_chunk(int fd, char* buffer, std::size_t& got)
{
    got = 0;
    while (got < chunk_size) {
        const ssize_t n = ::read(fd, buffer + got, chunk_size - got);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return base::errno_error();
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return {};
}

}  // namespace

std::error_code same_contents(const std::filesystem::path& copy, const std::filesystem::path& original,
                              ChunkWatch& watch, bool& same)
{
    same = false;
    const base::OwnedHandle ours(::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!ours.valid()) {
        return base::errno_error();
    }
    const base::OwnedHandle theirs(::open(original.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!theirs.valid()) {
        return base::errno_error();
    }
    struct stat ours_st {};
    struct stat theirs_st {};
    if (::fstat(ours.get(), &ours_st) != 0 || ::fstat(theirs.get(), &theirs_st) != 0) {
        return base::errno_error();
    }
    if (!S_ISREG(ours_st.st_mode) || !S_ISREG(theirs_st.st_mode) || ours_st.st_size != theirs_st.st_size) {
        return {};
    }
    for (const int fd : {ours.get(), theirs.get()}) {
        (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    const std::unique_ptr<char[]> buffers(new char[2 * chunk_size]);
    char* const a = buffers.get();
    char* const b = a + chunk_size;
    std::uint64_t compared = 0;
    for (;;) {
        std::size_t got_a = 0;
        std::size_t got_b = 0;
        if (std::error_code ec = _read_chunk(ours.get(), a, got_a)) {
            return ec;
        }
        if (std::error_code ec = _read_chunk(theirs.get(), b, got_b)) {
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
