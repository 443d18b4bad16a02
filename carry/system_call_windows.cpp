/*
 * Gives the Windows handle holder its rules and turns GetLastError into a system-category error
 * code.
 */
#include "carry/system_call.h"

#include <windows.h>

namespace zolvane::carry_detail {

std::error_code last_error() noexcept { return {static_cast<int>(GetLastError()), std::system_category()}; }

// Win32 calls give either null or INVALID_HANDLE_VALUE for no handle, so both count as empty.
bool OwnedHandle::valid() const noexcept { return _native != nullptr && _native != INVALID_HANDLE_VALUE; }

void OwnedHandle::reset(Native native) noexcept
{
    if (valid()) {
        CloseHandle(_native);
    }
    _native = native;
}

std::error_code OwnedHandle::close() noexcept
{
    if (!valid()) {
        return {};
    }
    return CloseHandle(release()) ? std::error_code{} : last_error();
}

}  // namespace zolvane::carry_detail
