#include "carry/file_identity.h"

#ifdef _WIN32
#include <cstring>
#include <cwchar>

#include <windows.h>

#include "base/windows_path.h"
#else
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__APPLE__)
#include <sys/mount.h>
#include <sys/param.h>
#else
#include <sys/statfs.h>
#endif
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

// The file system's id where both have one, else the device number.
bool _same_disk(const FileIdentity& a, const FileIdentity& b)
{
    return a.volume != 0 && b.volume != 0 ? a.volume == b.volume : a.device == b.device;
}

}  // namespace

bool same_file(const FileIdentity& a, const FileIdentity& b) noexcept
{
    if (!_same_disk(a, b) || a.file != b.file || a.file_high != b.file_high) {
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

bool unchanged_but_moved(const FileIdentity& a, const FileIdentity& b) noexcept
{
    return same_file(a, b) && a.size == b.size && a.modified_seconds == b.modified_seconds &&
           a.modified_nanoseconds == b.modified_nanoseconds;
}

bool unchanged_file(const FileIdentity& a, const FileIdentity& b) noexcept
{
    if (!unchanged_but_moved(a, b)) {
        return false;
    }
    return !_both_know(a, b, FileIdentity::change_time) ||
           (a.changed_seconds == b.changed_seconds && a.changed_nanoseconds == b.changed_nanoseconds);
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
    // Attributes only, every sharing mode allowed, so that taking the
    // identity never stands in the way of anyone else; unless followed, a
    // reparse point (a link) is the entry itself, not what it points to.
    const DWORD reparse = links == LinkWay::entry ? FILE_FLAG_OPEN_REPARSE_POINT : 0;
    HANDLE handle = CreateFileW(planning::system_path(path).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                reparse | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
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

constexpr unsigned statx_wanted = STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_BTIME;

FileIdentity _identity_of(const struct statx& sx)
{
    FileIdentity identity;
    identity.device = (static_cast<std::uint64_t>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
    identity.file = sx.stx_ino;
    identity.size = sx.stx_size;
    identity.modified_seconds = sx.stx_mtime.tv_sec;
    identity.modified_nanoseconds = sx.stx_mtime.tv_nsec;
    if ((sx.stx_mask & STATX_CTIME) != 0) {
        identity.changed_seconds = sx.stx_ctime.tv_sec;
        identity.changed_nanoseconds = sx.stx_ctime.tv_nsec;
        identity.details |= FileIdentity::change_time;
    }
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
void _add_generation(const char* path, FileIdentity& identity, LinkWay links = LinkWay::entry)
{
    const int no_follow = links == LinkWay::entry ? O_NOFOLLOW : 0;
    const int fd = ::open(path, O_RDONLY | no_follow | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
    identity.changed_seconds = st.st_ctimespec.tv_sec;
    identity.changed_nanoseconds = st.st_ctimespec.tv_nsec;
    identity.born_seconds = st.st_birthtimespec.tv_sec;
    identity.born_nanoseconds = st.st_birthtimespec.tv_nsec;
    identity.details = FileIdentity::birth_time | FileIdentity::change_time;
#else
    identity.modified_seconds = st.st_mtim.tv_sec;
    identity.modified_nanoseconds = st.st_mtim.tv_nsec;
    identity.changed_seconds = st.st_ctim.tv_sec;
    identity.changed_nanoseconds = st.st_ctim.tv_nsec;
    identity.details = FileIdentity::change_time;
#endif
    return identity;
}

#endif

// Zero where the file system gives no id of its own (some FUSE and network
// file systems): the device number stands in then.
std::uint64_t _volume_id(const struct statfs& fs)
{
#if defined(__APPLE__)
    const auto* parts = fs.f_fsid.val;
#else
    const auto* parts = fs.f_fsid.__val;
#endif
    return static_cast<std::uint32_t>(parts[0]) | (std::uint64_t{static_cast<std::uint32_t>(parts[1])} << 32);
}

std::uint64_t _volume_of(const char* path)
{
    struct statfs fs {};
    return ::statfs(path, &fs) == 0 ? _volume_id(fs) : 0;
}

std::uint64_t _volume_of(int fd)
{
    struct statfs fs {};
    return ::fstatfs(fd, &fs) == 0 ? _volume_id(fs) : 0;
}

}  // namespace

namespace carry_detail {

void VolumeNames::name(FileIdentity& identity, const char* path)
{
    if (!_known || _device != identity.device) {
        _device = identity.device;
        _volume = _volume_of(path);
        _known = true;
    }
    identity.volume = _volume;
}

#if defined(__linux__) && defined(STATX_BTIME)

std::error_code _status(const char* path, LinkWay links, EntryStatus& status)
{
    struct statx sx {};
    const int flags = links == LinkWay::entry ? AT_SYMLINK_NOFOLLOW : 0;
    if (::statx(AT_FDCWD, path, flags, statx_wanted, &sx) != 0) {
        return _errno_code();
    }
    status.identity = _identity_of(sx);
    status.is_link = S_ISLNK(sx.stx_mode);
    status.is_regular = S_ISREG(sx.stx_mode);
    if ((status.identity.details & FileIdentity::birth_time) == 0 && status.is_regular) {
        _add_generation(path, status.identity, links);
    }
    return {};
}

std::error_code status_of(const char* path, EntryStatus& status) { return _status(path, LinkWay::entry, status); }

std::error_code identify_descriptor(int fd, FileIdentity& identity)
{
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH, statx_wanted, &sx) != 0) {
        return _errno_code();
    }
    identity = _identity_of(sx);
    _add_generation(fd, identity);
    identity.volume = _volume_of(fd);
    return {};
}

#else

std::error_code _status(const char* path, LinkWay links, EntryStatus& status)
{
    struct stat st {};
    if ((links == LinkWay::entry ? ::lstat(path, &st) : ::stat(path, &st)) != 0) {
        return _errno_code();
    }
    status.identity = _identity_of(st);
    status.is_link = S_ISLNK(st.st_mode);
    status.is_regular = S_ISREG(st.st_mode);
    return {};
}

std::error_code status_of(const char* path, EntryStatus& status) { return _status(path, LinkWay::entry, status); }

std::error_code identify_descriptor(int fd, FileIdentity& identity)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return _errno_code();
    }
    identity = _identity_of(st);
    identity.volume = _volume_of(fd);
    return {};
}

#endif

}  // namespace carry_detail

std::error_code identify(const std::filesystem::path& path, FileIdentity& identity, LinkWay links)
{
    carry_detail::EntryStatus status;
    if (const std::error_code ec = carry_detail::_status(path.c_str(), links, status)) {
        return ec;
    }
    identity = status.identity;
#if defined(__linux__) && defined(STATX_BTIME)
    if ((identity.details & FileIdentity::generation_number) == 0 && status.is_regular) {
        _add_generation(path.c_str(), identity, links);
    }
#endif
    identity.volume = _volume_of(path.c_str());
    return {};
}

#endif

}  // namespace zolvane
