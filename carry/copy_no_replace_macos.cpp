#include "carry/copy_no_replace_platform.h"

#include <cerrno>

#include <copyfile.h>
#include <sys/stat.h>

#include "carry/copy_no_replace_posix.h"

namespace zolvane::carry_detail {

// fcopyfile copies in one call; a stop waits for the file in hand.
std::error_code platform_copy_no_replace(const std::filesystem::path& src, const std::filesystem::path& dst,
                                         FileIdentity* made, ChunkWatch* watch)
{
    base::OwnedHandle in;
    struct stat st {};
    if (const int e = open_regular_source(src, in, st); e != 0) {
        return base::errno_error(e);
    }
    // fcopyfile between two open files, rather than copyfile creating the
    // target, so that the temporary it fills is known to be this copy's.
    const int e = copy_by_hidden_temporary(
        in.get(), st, dst,
        [](int from, int to, const struct stat&) {
            return ::fcopyfile(from, to, nullptr, COPYFILE_ALL) == 0 ? 0 : errno;
        },
        made, watch);
    return e == 0 ? std::error_code{} : base::errno_error(e);
}

}  // namespace zolvane::carry_detail
