#include "planning/entry_status.h"

#include <system_error>

#include "planning/rename_plan.h"

#ifdef _WIN32
#include <windows.h>

#include "base/error_text.h"
#include "base/windows_path.h"
#else
#include <cerrno>
#include <sys/stat.h>
#endif

namespace zolvane::planning {

#ifdef _WIN32

namespace {
// A dangling link reads as absent too.
bool _absent(const std::error_code& ec) { return means_absent(ec) || ec == std::errc::too_many_symbolic_link_levels; }

// The attributes of what a link points to: opening the entry follows it.
DWORD followed_attributes(const std::wstring& long_path)
{
    const HANDLE handle = CreateFileW(long_path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return INVALID_FILE_ATTRIBUTES;
    BY_HANDLE_FILE_INFORMATION info;
    const bool read = GetFileInformationByHandle(handle, &info) != 0;
    const DWORD error = GetLastError();
    CloseHandle(handle);
    SetLastError(error);
    return read ? info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}
}  // namespace

// The system's calls, in the long path form, rather than std::filesystem,
// whose status in mingw goes through the C library's stat: bound to 260
// characters, and not made for that form.
EntryKind entry_kind(const std::filesystem::path& path)
{
    const std::wstring long_path = system_path(path);
    DWORD attributes = GetFileAttributesW(long_path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        attributes = followed_attributes(long_path);
    }
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const std::error_code ec(static_cast<int>(GetLastError()), std::system_category());
        if (_absent(ec)) return EntryKind::absent;
        throw FileSystemError(error_text(ec), path);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::folder;
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return EntryKind::other;
    return EntryKind::regular_file;
}

bool has_hidden_flag(const std::filesystem::path& path)
{
    // Opening the entry follows links, as the rest of the status does;
    // GetFileAttributesW would report the link's own attributes.
    const HANDLE handle =
        CreateFileW(system_path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool read = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    return read && (info.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

#else

EntryKind entry_kind(const std::filesystem::path& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR || err == ELOOP) return EntryKind::absent;
        throw FileSystemError(std::generic_category().message(err), path);
    }
    if (S_ISREG(st.st_mode)) return EntryKind::regular_file;
    if (S_ISDIR(st.st_mode)) return EntryKind::folder;
    return EntryKind::other;
}

bool has_hidden_flag([[maybe_unused]] const std::filesystem::path& path)
{
#if defined(UF_HIDDEN)
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && (st.st_flags & UF_HIDDEN) != 0;
#else
    return false;
#endif
}

#endif

}  // namespace zolvane::planning
