#include "carry/disk_facts.h"

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <linux/types.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#if defined(ZOLVANE_HAS_BLKID)
#include <blkid.h>
#endif

#include "base/system_call.h"

#if !defined(FS_IOC_GETFSUUID)
// Headers older than Linux 6.5 lack it; a kernel that does not know it
// refuses it with ENOTTY.
struct fsuuid2 {
    __u8 len;
    __u8 uuid[16];
};
#define FS_IOC_GETFSUUID _IOR(0x15, 0, struct fsuuid2)
#endif

namespace zolvane::carry_detail {

namespace {

// Zero where the file system gives no id of its own (some FUSE and network
// file systems): the device number stands in then.
std::uint64_t _volume_id(const struct statfs& fs)
{
    const auto* parts = fs.f_fsid.__val;
    return static_cast<std::uint32_t>(parts[0]) | (std::uint64_t{static_cast<std::uint32_t>(parts[1])} << 32);
}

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

// `uuid`: asks the disk's UUID, where its f_fsid follows the device.
template <typename AskUuid>
DiskFacts _disk_facts(const struct statfs& fs, std::uint64_t device, AskUuid&& uuid)
{
    DiskFacts facts;
    facts.volume = _volume_id(fs);
    facts.file_system = static_cast<std::uint32_t>(fs.f_type);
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
    return facts;
}

}  // namespace

DiskFacts disk_facts_of(const char* path, std::uint64_t device)
{
    struct statfs fs {};
    if (::statfs(path, &fs) != 0) {
        return {};
    }
    return _disk_facts(fs, device, [&] { return _uuid_by_ioctl(path); });
}

DiskFacts disk_facts_of(int fd, std::uint64_t device)
{
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) {
        return {};
    }
    return _disk_facts(fs, device, [&] { return _uuid_of_descriptor(fd); });
}

std::uint64_t file_system_uuid(const char* path, UuidWay way)
{
    if (way == UuidWay::ioctl) {
        return _uuid_by_ioctl(path);
    }
    struct stat st {};
    return !base::read_entry(path, base::LinkWay::followed, st) ? _uuid_by_blkid(st.st_dev) : 0;
}

}  // namespace zolvane::carry_detail
