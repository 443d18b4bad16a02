#include "window/carry/file_identity.h"

#ifdef _WIN32
#include <windows.h>

#include "planning/windows_path.h"
#else
#include <cerrno>

#include <sys/stat.h>
#endif

namespace zolvane {

#ifdef _WIN32

namespace {

std::error_code _last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }

std::error_code _identify_handle(HANDLE handle, FileIdentity& identity)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        return _last_error();
    }
    // FILETIME counts 100-nanosecond intervals; only equality matters here,
    // so the epoch stays the system's own.
    const std::uint64_t written =
        (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
    identity.device = info.dwVolumeSerialNumber;
    identity.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    identity.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    identity.modified_seconds = static_cast<std::int64_t>(written / 10'000'000);
    identity.modified_nanoseconds = static_cast<std::int64_t>(written % 10'000'000) * 100;
    return {};
}

}  // namespace

std::error_code identify(const std::filesystem::path& path, FileIdentity& identity)
{
    // Attributes only, every sharing mode allowed, so that taking the
    // identity never stands in the way of anyone else; a reparse point
    // (a link) is the entry itself, not what it points to.
    HANDLE handle = CreateFileW(planning::system_path(path).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return _last_error();
    }
    const std::error_code ec = _identify_handle(handle, identity);
    CloseHandle(handle);
    return ec;
}

#else

namespace carry_detail {

FileIdentity identity_of(const struct stat& st)
{
    FileIdentity identity;
    identity.device = static_cast<std::uint64_t>(st.st_dev);
    identity.file = static_cast<std::uint64_t>(st.st_ino);
    identity.size = static_cast<std::uint64_t>(st.st_size);
#if defined(__APPLE__)
    identity.modified_seconds = st.st_mtimespec.tv_sec;
    identity.modified_nanoseconds = st.st_mtimespec.tv_nsec;
#else
    identity.modified_seconds = st.st_mtim.tv_sec;
    identity.modified_nanoseconds = st.st_mtim.tv_nsec;
#endif
    return identity;
}

std::error_code identify_descriptor(int fd, FileIdentity& identity)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return {errno, std::generic_category()};
    }
    identity = identity_of(st);
    return {};
}

}  // namespace carry_detail

std::error_code identify(const std::filesystem::path& path, FileIdentity& identity)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return {errno, std::generic_category()};
    }
    identity = carry_detail::identity_of(st);
    return {};
}

#endif

}  // namespace zolvane
