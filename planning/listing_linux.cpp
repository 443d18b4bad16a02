/*
 * Tells on Linux whether lookups in an open folder match names by their exact bytes, judging by
 * the file system's type and the folder's flags.
 */
#include "planning/listing_posix.h"

#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>

namespace zolvane::planning::listing_detail {

bool folder_compares_bytes(int fd)
{
    struct statfs fs;
    if (::fstatfs(fd, &fs) != 0) return false;
    const auto type = static_cast<unsigned long>(fs.f_type);
    if (type != EXT4_SUPER_MAGIC && type != BTRFS_SUPER_MAGIC && type != TMPFS_MAGIC) return false;
    int flags = 0;
    // A failed flags read answers false, as does a failed fstatfs.
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) return false;
    return (flags & (FS_CASEFOLD_FL | FS_ENCRYPT_FL)) == 0;
}

}  // namespace zolvane::planning::listing_detail
