#include "carry/file_identity.h"

#include <cstring>
#include <cwchar>

#include <windows.h>

#include "base/system_call.h"

namespace zolvane {

namespace {

// FILETIME counts 100-nanosecond intervals; only equality matters here, so
// the epoch stays the system's own.
void _split_time(const FILETIME& time, std::int64_t& seconds, std::int64_t& nanoseconds)
{
    const std::uint64_t ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    seconds = static_cast<std::int64_t>(ticks / 10'000'000);
    nanoseconds = static_cast<std::int64_t>(ticks % 10'000'000) * 100;
}

std::error_code _identify_handle(HANDLE handle, FileIdentity& identity)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        return base::last_error();
    }
    identity = {};
    identity.device = info.dwVolumeSerialNumber;
    identity.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    identity.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    _split_time(info.ftLastWriteTime, identity.modified_seconds, identity.modified_nanoseconds);
    _split_time(info.ftCreationTime, identity.born_seconds, identity.born_nanoseconds);
    identity.details = FileIdentity::birth_time;
    FILE_BASIC_INFO basic{};
    if (GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
        FILETIME changed{static_cast<DWORD>(basic.ChangeTime.LowPart), static_cast<DWORD>(basic.ChangeTime.HighPart)};
        _split_time(changed, identity.changed_seconds, identity.changed_nanoseconds);
        identity.details |= FileIdentity::change_time;
    }
    // ReFS numbers files in 128 bits, of which the 64-bit index is only a part.
    FILE_ID_INFO id{};
    if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
        identity.device = id.VolumeSerialNumber;
        static_assert(sizeof id.FileId.Identifier == 2 * sizeof(std::uint64_t));
        std::memcpy(&identity.file, id.FileId.Identifier, sizeof identity.file);
        std::memcpy(&identity.file_high, id.FileId.Identifier + sizeof identity.file, sizeof identity.file_high);
    }
    identity.volume = identity.device;
    // NTFS and ReFS ids carry a sequence number that changes when the record
    // is used again; FAT and exFAT derive theirs from the folder entry.
    DWORD flags = 0;
    wchar_t system_name[MAX_PATH + 1] = {};
    if (GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, &flags, system_name, MAX_PATH + 1) &&
        ((flags & FILE_SUPPORTS_OPEN_BY_FILE_ID) != 0 || std::wcscmp(system_name, L"NTFS") == 0 ||
         std::wcscmp(system_name, L"ReFS") == 0)) {
        identity.details |= FileIdentity::lasting_id;
    }
    return {};
}

}  // namespace

std::error_code identify(const std::filesystem::path& path, FileIdentity& identity, LinkWay links)
{
    const base::OwnedHandle entry = base::open_entry(path, links);
    if (!entry.valid()) {
        return base::last_error();
    }
    return _identify_handle(entry.get(), identity);
}

std::error_code identify_folder(const std::filesystem::path& path, FolderIdentity& folder)
{
    // The volume serial number names the disk there, and a folder's id is
    // its own on every file system Windows mounts.
    folder = {};
    if (const std::error_code ec = identify(path, folder.identity, LinkWay::followed)) {
        return ec;
    }
    folder.known = true;
    return {};
}

}  // namespace zolvane
