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
#include <linux/magic.h>
#include <linux/types.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#endif
#if defined(ZOLVANE_HAS_BLKID)
#include <blkid.h>
#endif

#include <cstdlib>
#include <string>

#include "base/system_call.h"

#if defined(__linux__) && !defined(FS_IOC_GETFSUUID)
// Headers older than Linux 6.5 lack it; a kernel that does not know it
// refuses it with ENOTTY.
struct fsuuid2 {
    __u8 len;
    __u8 uuid[16];
};
#define FS_IOC_GETFSUUID _IOR(0x15, 0, struct fsuuid2)
#endif

namespace zolvane {

namespace {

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

#if defined(__linux__)

// A UUID's bytes, the two halves laid over each other.
std::uint64_t _fold(const unsigned char (&uuid)[16])
{
    std::uint64_t folded = 0;
    for (std::size_t i = 0; i < 16; ++i) {
        folded ^= std::uint64_t{uuid[i]} << (8 * (i % 8));
    }
    return folded;
}

std::uint64_t _uuid_of_descriptor(int fd)
{
    struct fsuuid2 uuid {};
    if (::ioctl(fd, FS_IOC_GETFSUUID, &uuid) != 0 || uuid.len == 0 || uuid.len > sizeof uuid.uuid) {
        return 0;
    }
    unsigned char bytes[16] = {};
    for (std::size_t i = 0; i < uuid.len; ++i) {
        bytes[i] = uuid.uuid[i];
    }
    return _fold(bytes);
}

// Only a folder or a regular file is opened for the question, never a
// device or a FIFO: for anything else its folder is asked.
std::uint64_t _uuid_by_ioctl(const char* path)
{
    struct stat st {};
    std::string folder;
    if (base::read_entry(path, base::LinkWay::followed, st)) {
        return 0;
    }
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) {
        folder = path;
        const std::size_t slash = folder.rfind('/');
        folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash == 0 ? 1 : slash);
        path = folder.c_str();
    }
    const base::OwnedHandle file(::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!file.valid() || ::fstat(file.get(), &opened) != 0 || opened.st_dev != st.st_dev) {
        return 0;
    }
    return _uuid_of_descriptor(file.get());
}

std::uint64_t _uuid_by_blkid([[maybe_unused]] dev_t device)
{
#if defined(ZOLVANE_HAS_BLKID)
    // A device number of major 0 is no block device (FUSE, tmpfs, overlayfs).
    if (major(device) == 0) {
        return 0;
    }
    char* name = blkid_devno_to_devname(device);
    if (name == nullptr) {
        return 0;
    }
    blkid_probe probe = blkid_new_probe_from_filename(name);
    std::free(name);
    if (probe == nullptr) {
        return 0;
    }
    std::uint64_t folded = 0;
    blkid_probe_enable_superblocks(probe, 1);
    blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_UUID);
    const char* text = nullptr;
    if (blkid_do_safeprobe(probe) == 0 && blkid_probe_lookup_value(probe, "UUID", &text, nullptr) == 0) {
        // The text form's hex digits in order are the UUID's bytes in order,
        // as the ioctl gives them, so both ways name a disk alike.
        unsigned char bytes[16] = {};
        std::size_t digits = 0;
        for (const char* at = text; *at != '\0' && digits < 32; ++at) {
            const char c = *at;
            const int value = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (value >= 0) {
                bytes[digits / 2] = static_cast<unsigned char>(bytes[digits / 2] | value << (digits % 2 == 0 ? 4 : 0));
                ++digits;
            }
        }
        folded = digits == 0 ? 0 : _fold(bytes);
    }
    blkid_free_probe(probe);
    return folded;
#else
    return 0;
#endif
}

// XFS, FAT and others derive f_fsid from the device number, which changes
// when the disk comes back through another loop device or port.
bool _follows_device(std::uint64_t volume, std::uint64_t device, std::uint32_t file_system)
{
    const std::uint64_t major_part = device >> 32;
    const std::uint64_t minor_part = device & 0xFFFFFFFFU;
    const std::uint64_t encoded =
        (minor_part & 0xFFU) | (major_part << 8) | ((minor_part & ~std::uint64_t{0xFF}) << 12);
    return volume == 0 || volume == encoded || volume == device || file_system == XFS_SUPER_MAGIC;
}

#endif

// `uuid`: asks the disk's UUID, where its f_fsid follows the device.
template <typename AskUuid>
carry_detail::DiskFacts _disk_facts(const struct statfs& fs, std::uint64_t device, AskUuid&& uuid)
{
    carry_detail::DiskFacts facts;
    facts.volume = _volume_id(fs);
    facts.file_system = static_cast<std::uint32_t>(fs.f_type);
#if defined(__linux__)
    switch (facts.file_system) {
    case MSDOS_SUPER_MAGIC:
    case EXFAT_SUPER_MAGIC:
    case FUSE_SUPER_MAGIC:
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case CIFS_SUPER_MAGIC:
    case SMB2_SUPER_MAGIC: facts.fleeting_ids = true; break;
    // A rename copies the file up, with a new birth time.
    case OVERLAYFS_SUPER_MAGIC: facts.no_birth_time = true; break;
    default: break;
    }
    if (!facts.fleeting_ids && _follows_device(facts.volume, device, static_cast<std::uint32_t>(facts.file_system))) {
        std::uint64_t named = uuid();
        if (named == 0) {
            named = _uuid_by_blkid(makedev(static_cast<unsigned>(device >> 32), static_cast<unsigned>(device)));
        }
        if (named != 0) {
            facts.volume = named;
        }
    }
#else
    (void)device;
    (void)uuid;
#endif
    return facts;
}

carry_detail::DiskFacts _disk_facts_of(const char* path, std::uint64_t device)
{
    struct statfs fs {};
    if (::statfs(path, &fs) != 0) {
        return {};
    }
#if defined(__linux__)
    return _disk_facts(fs, device, [&] { return _uuid_by_ioctl(path); });
#else
    return _disk_facts(fs, device, [] { return std::uint64_t{0}; });
#endif
}

carry_detail::DiskFacts _disk_facts_of(int fd, std::uint64_t device)
{
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) {
        return {};
    }
#if defined(__linux__)
    return _disk_facts(fs, device, [&] { return _uuid_of_descriptor(fd); });
#else
    return _disk_facts(fs, device, [] { return std::uint64_t{0}; });
#endif
}

void _apply(const carry_detail::DiskFacts& facts, FileIdentity& identity)
{
    identity.volume = facts.volume;
    if (facts.fleeting_ids) {
        identity.details |= FileIdentity::fleeting_id;
    }
    if (facts.no_birth_time) {
        identity.details &= static_cast<std::uint8_t>(~FileIdentity::birth_time);
        identity.born_seconds = 0;
        identity.born_nanoseconds = 0;
    }
}

}  // namespace

namespace carry_detail {

void VolumeNames::name(FileIdentity& identity, const char* path)
{
    if (!_known || _device != identity.device) {
        _device = identity.device;
        _facts = _disk_facts_of(path, identity.device);
        _known = true;
    }
    _apply(_facts, identity);
}

#if defined(__linux__)
std::uint64_t file_system_uuid(const char* path, UuidWay way)
{
    if (way == UuidWay::ioctl) {
        return _uuid_by_ioctl(path);
    }
    struct stat st {};
    return !base::read_entry(path, base::LinkWay::followed, st) ? _uuid_by_blkid(st.st_dev) : 0;
}
#endif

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
    if (::statx(fd, "", AT_EMPTY_PATH, statx_wanted, &sx) != 0) {
        return base::errno_error();
    }
    identity = _identity_of(sx);
    _add_generation(fd, identity);
    _apply(_disk_facts_of(fd, identity.device), identity);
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
    _apply(_disk_facts_of(fd, identity.device), identity);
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
    _apply(_disk_facts_of(path.c_str(), identity.device), identity);
    return {};
}

std::error_code identify_folder(const std::filesystem::path& path, FolderIdentity& folder)
{
    folder = {};
    if (const std::error_code ec = identify(path, folder.identity, LinkWay::followed)) {
        return ec;
    }
    struct statfs fs {};
    if (::statfs(path.c_str(), &fs) != 0) {
        return base::errno_error();
    }
    folder.file_system = static_cast<std::uint32_t>(fs.f_type);
    folder.known = true;
    return {};
}

}  // namespace zolvane
