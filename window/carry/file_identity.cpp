#include "window/carry/file_identity.h"

#ifdef _WIN32
#include <cstring>
#include <cwchar>

#include <windows.h>

#include "planning/windows_path.h"
#else
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif
#endif

namespace zolvane {

namespace {

bool _both_know(const FileIdentity& a, const FileIdentity& b, FileIdentity::Detail detail)
{
    return (a.details & b.details & detail) != 0;
}

}  // namespace

bool same_file(const FileIdentity& a, const FileIdentity& b) noexcept
{
    if (a.device != b.device || a.file != b.file || a.file_high != b.file_high) {
        return false;
    }
#ifdef _WIN32
    // Where the volume never gives an id to another file, the id decides on
    // its own; Wine, for one, moves the creation time with every write.
    if (_both_know(a, b, FileIdentity::lasting_id)) {
        return true;
    }
#endif
    if (_both_know(a, b, FileIdentity::birth_time) &&
        (a.born_seconds != b.born_seconds || a.born_nanoseconds != b.born_nanoseconds)) {
        return false;
    }
    return !_both_know(a, b, FileIdentity::generation_number) || a.generation == b.generation;
}

bool surely_same_file(const FileIdentity& a, const FileIdentity& b) noexcept
{
    if (!same_file(a, b)) {
        return false;
    }
#ifdef _WIN32
    // Windows gives a file made under the name of one deleted moments before
    // the deleted one's creation time (tunnelling), so there that time can
    // tell files apart but never prove them the same.
    return _both_know(a, b, FileIdentity::lasting_id) || _both_know(a, b, FileIdentity::generation_number);
#else
    return _both_know(a, b, FileIdentity::birth_time) || _both_know(a, b, FileIdentity::generation_number);
#endif
}

bool unchanged_file(const FileIdentity& a, const FileIdentity& b) noexcept
{
    return same_file(a, b) && a.size == b.size && a.modified_seconds == b.modified_seconds &&
           a.modified_nanoseconds == b.modified_nanoseconds;
}

#ifdef _WIN32

namespace {

std::error_code _last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }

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
        return _last_error();
    }
    identity = {};
    identity.device = info.dwVolumeSerialNumber;
    identity.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    identity.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    _split_time(info.ftLastWriteTime, identity.modified_seconds, identity.modified_nanoseconds);
    _split_time(info.ftCreationTime, identity.born_seconds, identity.born_nanoseconds);
    identity.details = FileIdentity::birth_time;
    // ReFS numbers files in 128 bits, of which the 64-bit index is only a part.
    FILE_ID_INFO id{};
    if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
        identity.device = id.VolumeSerialNumber;
        static_assert(sizeof id.FileId.Identifier == 2 * sizeof(std::uint64_t));
        std::memcpy(&identity.file, id.FileId.Identifier, sizeof identity.file);
        std::memcpy(&identity.file_high, id.FileId.Identifier + sizeof identity.file, sizeof identity.file_high);
    }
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

namespace {

std::error_code _errno_code() { return {errno, std::generic_category()}; }

#if defined(__linux__) && defined(STATX_BTIME)

constexpr unsigned statx_wanted = STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_BTIME;

FileIdentity _identity_of(const struct statx& sx)
{
    FileIdentity identity;
    identity.device = (static_cast<std::uint64_t>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
    identity.file = sx.stx_ino;
    identity.size = sx.stx_size;
    identity.modified_seconds = sx.stx_mtime.tv_sec;
    identity.modified_nanoseconds = sx.stx_mtime.tv_nsec;
    if ((sx.stx_mask & STATX_BTIME) != 0) {
        identity.born_seconds = sx.stx_btime.tv_sec;
        identity.born_nanoseconds = sx.stx_btime.tv_nsec;
        identity.details |= FileIdentity::birth_time;
    }
    return identity;
}

// The inode generation, from file systems that keep one (ext2 to ext4,
// btrfs, XFS); the others refuse the request, and nothing is added.
void _add_generation(int fd, FileIdentity& identity)
{
    unsigned int generation = 0;
    if (::ioctl(fd, FS_IOC_GETVERSION, &generation) == 0) {
        identity.generation = generation;
        identity.details |= FileIdentity::generation_number;
    }
}

// Only a regular file is opened, without waiting and without becoming the
// controlling terminal, and only while the name still holds the file first
// looked at: nothing else is ever disturbed for its generation.
void _add_generation(const char* path, FileIdentity& identity)
{
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_ino) == identity.file) {
        _add_generation(fd, identity);
    }
    ::close(fd);
}

#else

FileIdentity _identity_of(const struct stat& st)
{
    FileIdentity identity;
    identity.device = static_cast<std::uint64_t>(st.st_dev);
    identity.file = static_cast<std::uint64_t>(st.st_ino);
    identity.size = static_cast<std::uint64_t>(st.st_size);
#if defined(__APPLE__)
    identity.modified_seconds = st.st_mtimespec.tv_sec;
    identity.modified_nanoseconds = st.st_mtimespec.tv_nsec;
    identity.born_seconds = st.st_birthtimespec.tv_sec;
    identity.born_nanoseconds = st.st_birthtimespec.tv_nsec;
    identity.details = FileIdentity::birth_time;
#else
    identity.modified_seconds = st.st_mtim.tv_sec;
    identity.modified_nanoseconds = st.st_mtim.tv_nsec;
#endif
    return identity;
}

#endif

}  // namespace

namespace carry_detail {

#if defined(__linux__) && defined(STATX_BTIME)

std::error_code status_of(const char* path, EntryStatus& status)
{
    struct statx sx {};
    if (::statx(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW, statx_wanted, &sx) != 0) {
        return _errno_code();
    }
    status.identity = _identity_of(sx);
    status.is_link = S_ISLNK(sx.stx_mode);
    status.is_regular = S_ISREG(sx.stx_mode);
    if ((status.identity.details & FileIdentity::birth_time) == 0 && status.is_regular) {
        _add_generation(path, status.identity);
    }
    return {};
}

std::error_code identify_descriptor(int fd, FileIdentity& identity)
{
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH, statx_wanted, &sx) != 0) {
        return _errno_code();
    }
    identity = _identity_of(sx);
    _add_generation(fd, identity);
    return {};
}

#else

std::error_code status_of(const char* path, EntryStatus& status)
{
    struct stat st {};
    if (::lstat(path, &st) != 0) {
        return _errno_code();
    }
    status.identity = _identity_of(st);
    status.is_link = S_ISLNK(st.st_mode);
    status.is_regular = S_ISREG(st.st_mode);
    return {};
}

std::error_code identify_descriptor(int fd, FileIdentity& identity)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return _errno_code();
    }
    identity = _identity_of(st);
    return {};
}

#endif

}  // namespace carry_detail

std::error_code identify(const std::filesystem::path& path, FileIdentity& identity)
{
    carry_detail::EntryStatus status;
    if (const std::error_code ec = carry_detail::status_of(path.c_str(), status)) {
        return ec;
    }
    identity = status.identity;
#if defined(__linux__) && defined(STATX_BTIME)
    if ((identity.details & FileIdentity::generation_number) == 0 && status.is_regular) {
        _add_generation(path.c_str(), identity);
    }
#endif
    return {};
}

#endif

}  // namespace zolvane
