/*
 * Answers disk_facts_of on macOS with one statfs or fstatfs call, ignoring the device number:
 * f_fsid names the disk, f_type gives its kind, and a failed call answers an empty DiskFacts.
 */
#include "carry/disk_facts.h"

#include <sys/mount.h>
#include <sys/param.h>

namespace zolvane::carry_detail {

namespace {

// The file system's own id there lasts from mount to mount.
DiskFacts _facts(const struct statfs& fs)
{
    DiskFacts facts;
    const auto* parts = fs.f_fsid.val;
    // val[0] is the low half and val[1] the high half, so {0x1234, 0x5} gives 0x500001234.
    facts.volume = static_cast<std::uint32_t>(parts[0]) | (std::uint64_t{static_cast<std::uint32_t>(parts[1])} << 32);
    facts.file_system = static_cast<std::uint32_t>(fs.f_type);
    // fleeting_ids and no_birth_time stay false here.
    return facts;
}

}  // namespace

DiskFacts disk_facts_of(const char* path, std::uint64_t)
{
    struct statfs fs {};
    return ::statfs(path, &fs) == 0 ? _facts(fs) : DiskFacts{};
}

DiskFacts disk_facts_of(int fd, std::uint64_t)
{
    struct statfs fs {};
    return ::fstatfs(fd, &fs) == 0 ? _facts(fs) : DiskFacts{};
}

}  // namespace zolvane::carry_detail
