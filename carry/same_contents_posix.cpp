/*
 * Opens the two files with POSIX calls and reads them in full chunks for same_contents. The copy
 * is opened without following a link at its name. Type and size are then taken from the open
 * descriptors, so the checks describe the very files that are read.
 */
#include "carry/same_contents_platform.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zolvane::carry_detail {

std::error_code open_to_compare(const std::filesystem::path& copy, const std::filesystem::path& original,
                                base::OwnedHandle& ours, base::OwnedHandle& theirs, bool& comparable)
{
    comparable = false;
    // O_NOFOLLOW makes the open fail on a link at the copy's name, and O_NONBLOCK keeps a FIFO put
    // there from blocking it.
    ours.reset(::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!ours.valid()) {
        return base::errno_error();
    }
    theirs.reset(::open(original.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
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
    // Only a hint for read-ahead; its result is ignored.
    for (const int fd : {ours.get(), theirs.get()}) {
        (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    comparable = true;
    return {};
}

std::error_code read_chunk(const base::OwnedHandle& file, char* buffer, std::size_t size, std::size_t& got)
{
    got = 0;
    while (got < size) {
        const ssize_t n = ::read(file.get(), buffer + got, size - got);
        if (n < 0) {
            // A read cut short by a signal is retried rather than reported.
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

}  // namespace zolvane::carry_detail
