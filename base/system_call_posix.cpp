/*
 * POSIX side of OwnedHandle and read_entry: a descriptor counts as held when it is non-negative,
 * and LinkWay chooses lstat or stat.
 */
#include "base/system_call.h"

#include <unistd.h>

namespace zolvane::base {

bool OwnedHandle::valid() const noexcept { return _native >= 0; }

void OwnedHandle::reset(Native native) noexcept
{
    if (valid()) {
        ::close(_native);
    }
    // The old descriptor is closed before the new one is taken, so it is never leaked.
    _native = native;
}

std::error_code OwnedHandle::close() noexcept
{
    if (!valid()) {
        return {};
    }
    // release() runs first, so the owner holds nothing afterwards, even when the close fails.
    return ::close(release()) == 0 || errno == EINTR ? std::error_code{} : errno_error();
}

std::error_code read_entry(const char* path, LinkWay links, EntryInfo& info) noexcept
{
    const int result = links == LinkWay::entry ? ::lstat(path, &info) : ::stat(path, &info);
    return result == 0 ? std::error_code{} : errno_error();
}

std::error_code read_entry(const std::filesystem::path& path, LinkWay links, EntryInfo& info)
{
    return read_entry(path.c_str(), links, info);
}

}  // namespace zolvane::base
