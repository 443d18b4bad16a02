/*
 * Builds a FileIdentity on POSIX systems for a path or an open descriptor: statx where the kernel
 * headers define STATX_BTIME, plain stat elsewhere. The status read fills in the device, inode,
 * size and times, and marks in `details` which of the optional times were present. On Linux, a
 * regular file can also get its inode generation through an ioctl. `_status` asks for it only when
 * no birth time was reported, while `identify` asks for it for any regular file still lacking one.
 * Disk facts are applied last, and VolumeNames keeps them for the last device it saw.
 */
#include "carry/file_identity.h"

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

#include "base/system_call.h"
#include "carry/disk_facts.h"

namespace zolvane {

namespace {

#if defined(__linux__) && defined(STATX_BTIME)

// statx may return fewer fields than asked for, and says which ones in stx_mask, so the change and
// birth times are checked there before use.
constexpr unsigned statx_wanted = STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_BTIME;

FileIdentity _identity_of(const struct statx& sx)
{
    FileIdentity identity;
    // The major number goes in the high 32 bits and the minor in the low 32, so major 8 and minor
    // 1 give 0x0000000800000001, and no two pairs share a value.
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
    // On failure the generation field is left alone and its bit in `details` stays clear, so a
    // missing generation can be told apart from a generation of zero.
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
    // With LinkWay::entry the link itself was identified, so O_NOFOLLOW makes the open fail on a
    // link instead of reaching its target and reading the target's generation.
    const int no_follow = links == LinkWay::entry ? O_NOFOLLOW : 0;
    const base::OwnedHandle file(::open(path, O_RDONLY | no_follow | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.valid()) {
        return;
    }
    struct stat st {};
    if (::fstat(file.get(), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::uint64_t>(st.st_ino) == identity.file) {
        _add_generation(file.get(), identity);
    }
}

#else

// Without statx, every stat here carries a change time; only Apple's also carries a birth time.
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

// Runs after the status read because the disk facts override it. On a disk whose birth times are
// not to be used, the bit is cleared and the fields are zeroed, so no birth time from the status
// read survives.
void _apply(const carry_detail::DiskFacts& facts, FileIdentity& identity)
{
    identity.volume = facts.volume;
    if (facts.fleeting_ids) {
        identity.details |= FileIdentity::fleeting_id;
    }
    if (facts.no_birth_time) {
        // The cast back to uint8_t is needed because ~ promotes the flag to int; the mask keeps
        // every other bit of details.
        identity.details &= static_cast<std::uint8_t>(~FileIdentity::birth_time);
        identity.born_seconds = 0;
        identity.born_nanoseconds = 0;
    }
}

}  // namespace

namespace carry_detail {

void VolumeNames::name(FileIdentity& identity, const char* path)
{
    // The facts are fetched again only when the device differs from the one last named, so naming
    // many files on one device queries the disk once, using the path given at that first call.
    if (!_known || _device != identity.device) {
        _device = identity.device;
        _facts = carry_detail::disk_facts_of(path, identity.device);
        _known = true;
    }
    _apply(_facts, identity);
}

#if defined(__linux__) && defined(STATX_BTIME)

namespace {

// One status read; the generation too where no birth time tells files apart.
std::error_code _status(const char* path, LinkWay links, EntryStatus& status)
{
    struct statx sx {};
    const int flags = links == LinkWay::entry ? AT_SYMLINK_NOFOLLOW : 0;
    if (::statx(AT_FDCWD, path, flags, statx_wanted, &sx) != 0) {
        return base::errno_error();
    }
    status.identity = _identity_of(sx);
    status.is_link = S_ISLNK(sx.stx_mode);
    status.is_regular = S_ISREG(sx.stx_mode);
    if ((status.identity.details & FileIdentity::birth_time) == 0 && status.is_regular) {
        _add_generation(path, status.identity, links);
    }
    return {};
}

}  // namespace

std::error_code status_of(const char* path, EntryStatus& status) { return _status(path, LinkWay::entry, status); }

std::error_code identify_descriptor(int fd, FileIdentity& identity)
{
    struct statx sx {};
    // AT_EMPTY_PATH with an empty name makes statx describe the descriptor itself, whatever kind
    // of file it refers to.
    if (::statx(fd, "", AT_EMPTY_PATH, statx_wanted, &sx) != 0) {
        return base::errno_error();
    }
    identity = _identity_of(sx);
    // A descriptor needs no open to reach the ioctl, so its generation is asked for whatever its
    // type or birth time.
    _add_generation(fd, identity);
    _apply(carry_detail::disk_facts_of(fd, identity.device), identity);
    return {};
}

#else

namespace {

// One status read; without statx there is no generation to add.
std::error_code _status(const char* path, LinkWay links, EntryStatus& status)
{
    struct stat st {};
    if (const std::error_code ec = base::read_entry(path, links, st)) {
        return ec;
    }
    status.identity = _identity_of(st);
    status.is_link = S_ISLNK(st.st_mode);
    status.is_regular = S_ISREG(st.st_mode);
    return {};
}

}  // namespace

std::error_code status_of(const char* path, EntryStatus& status) { return _status(path, LinkWay::entry, status); }

std::error_code identify_descriptor(int fd, FileIdentity& identity)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return base::errno_error();
    }
    identity = _identity_of(st);
    _apply(carry_detail::disk_facts_of(fd, identity.device), identity);
    return {};
}

#endif

}  // namespace carry_detail

std::error_code identify(const std::filesystem::path& path, FileIdentity& identity, LinkWay links)
{
    carry_detail::EntryStatus status;
    // This uses the LinkWay the caller chose, while status_of always describes the entry itself.
    if (const std::error_code ec = carry_detail::_status(path.c_str(), links, status)) {
        return ec;
    }
    identity = status.identity;
#if defined(__linux__) && defined(STATX_BTIME)
    // `_status` may already have added the generation; otherwise a regular file gets one here even
    // when it has a birth time.
    if ((identity.details & FileIdentity::generation_number) == 0 && status.is_regular) {
        _add_generation(path.c_str(), identity, links);
    }
#endif
    // Disk facts are looked up on every call here, without the caching that VolumeNames does.
    _apply(carry_detail::disk_facts_of(path.c_str(), identity.device), identity);
    return {};
}

std::error_code identify_folder(const std::filesystem::path& path, FolderIdentity& folder)
{
    folder = {};
    // Links are followed, so a link to a folder identifies the folder it points to, and statfs
    // below describes that same folder.
    if (const std::error_code ec = identify(path, folder.identity, LinkWay::followed)) {
        return ec;
    }
    struct statfs fs {};
    if (::statfs(path.c_str(), &fs) != 0) {
        return base::errno_error();
    }
    // `known` is set only after both calls succeed; on either failure, `folder` keeps the default
    // it was reset to at the top.
    folder.file_system = static_cast<std::uint32_t>(fs.f_type);
    folder.known = true;
    return {};
}

}  // namespace zolvane
