#include "carry/same_contents.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/system_call.h"

namespace zolvane::carry_detail {

namespace {

// Fills `buffer` as far as the file goes: a read may return less than asked
// before the end (FUSE, network file systems).
std::error_code _read_chunk(int fd, char* buffer, std::size_t size, std::size_t& got)
{
    got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, buffer + got, size - got);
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
    const auto reader = [](int fd) {
        return [fd](char* buffer, std::size_t size, std::size_t& got) { return _read_chunk(fd, buffer, size, got); };
    };
    return same_chunks(reader(ours.get()), reader(theirs.get()), watch, same);
}

}  // namespace zolvane::carry_detail
