/*
 * Windows side of OwnedHandle and read_entry. A handle counts as held unless it is null or
 * INVALID_HANDLE_VALUE. read_entry opens the entry through open_entry, asks
 * GetFileInformationByHandle, and joins its split 32-bit halves into EntryInfo's 64-bit fields.
 */
#include "base/system_call.h"

#include <windows.h>

#include "base/windows_path.h"

namespace zolvane::base {
namespace {

// The high half goes in the upper 32 bits: high 1 and low 5 give 4294967301 ticks.
std::uint64_t ticks_of(const FILETIME& time) { return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime; }

}  // namespace

std::error_code last_error() noexcept { return {static_cast<int>(GetLastError()), std::system_category()}; }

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
    // The error is read straight after the failed CloseHandle, before another call can replace it.
    return CloseHandle(release()) ? std::error_code{} : last_error();
}

OwnedHandle open_entry(const std::filesystem::path& path, LinkWay links)
{
    // Unless followed, a reparse point (a link) is the entry itself, not what
    // it points to.
    const DWORD reparse = links == LinkWay::entry ? FILE_FLAG_OPEN_REPARSE_POINT : 0;
    // FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open a directory as well as a file;
    // FILE_READ_ATTRIBUTES asks for no data access.
    return OwnedHandle(CreateFileW(system_path(path).c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   reparse | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

std::error_code read_entry(const std::filesystem::path& path, LinkWay links, EntryInfo& info)
{
    const OwnedHandle entry = open_entry(path, links);
    BY_HANDLE_FILE_INFORMATION found;
    // For an invalid handle the query is never called, so the error reported is CreateFileW's.
    if (!entry.valid() || !GetFileInformationByHandle(entry.get(), &found)) {
        // last_error() runs before the handle's destructor closes it, so the close cannot
        // overwrite the reported error.
        return last_error();
    }
    info.attributes = found.dwFileAttributes;
    info.created = ticks_of(found.ftCreationTime);
    info.written = ticks_of(found.ftLastWriteTime);
    info.volume = found.dwVolumeSerialNumber;
    // Size and file index come in high and low halves and are joined the same way as the times.
    info.size = (std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
    info.file_index = (std::uint64_t{found.nFileIndexHigh} << 32) | found.nFileIndexLow;
    info.links = found.nNumberOfLinks;
    return {};
}

}  // namespace zolvane::base
