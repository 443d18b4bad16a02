/*
 * Gives the POSIX descriptor holder its rules: a negative value means empty, reset closes what it
 * held first, and close counts EINTR as success.
 */
#include "carry/system_call.h"

#include <unistd.h>

namespace zolvane::carry_detail {

bool OwnedHandle::valid() const noexcept { return _native >= 0; }

void OwnedHandle::reset(Native native) noexcept
{
    if (valid()) {
        ::close(_native);
    }
    _native = native;
}

std::error_code OwnedHandle::close() noexcept
{
    if (!valid()) {
        return {};
    }
    return ::close(release()) == 0 || errno == EINTR ? std::error_code{} : errno_error();
}

}  // namespace zolvane::carry_detail
