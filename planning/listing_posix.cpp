#include "planning/listing_platform.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <system_error>

#include "planning/file_system_error.h"
#include "planning/listing_posix.h"

namespace zolvane::planning {
namespace listing_detail {
namespace {

EntryType entry_type(unsigned char type)
{
    switch (type) {
    case DT_UNKNOWN: return EntryType::unknown;
    case DT_REG: return EntryType::regular;
    case DT_LNK: return EntryType::link;
    default: return EntryType::other;
    }
}

// Whether the listing's own type settles the entry: anything but a link or
// an unknown type is what it says. Where the platform keeps a hidden flag in
// the status, every entry needs its status anyway.
bool type_settles(EntryType type, EntryTypeWay way)
{
#if defined(UF_HIDDEN)
    (void)type, (void)way;
    return false;
#else
    return way == EntryTypeWay::from_listing && type != EntryType::unknown && type != EntryType::link;
#endif
}

bool hidden_by_flag([[maybe_unused]] const struct stat& st)
{
#if defined(UF_HIDDEN)
    return (st.st_flags & UF_HIDDEN) != 0;
#else
    return false;
#endif
}

ModifiedTime modified_time(const struct stat& st)
{
#ifdef __APPLE__
    const timespec& time = st.st_mtimespec;
#else
    const timespec& time = st.st_mtim;
#endif
    return {static_cast<std::int64_t>(time.tv_sec), static_cast<std::uint32_t>(time.tv_nsec)};
}

}  // namespace

struct FolderReading::System {
    std::filesystem::path folder;
    DIR* dir = nullptr;
    // A status read fails for every entry alike where the folder may be read
    // but not searched, and then the first entry in order fails the listing.
    // Until one read has worked, every entry is read, so the same entry fails.
    bool searchable = false;
    // What the last status read found.
    bool flagged = false;
    ModifiedTime time;

    // The entry's status relative to this folder, links followed: one lookup
    // of the name instead of a walk along the whole path. False where the
    // entry is not there.
    bool status(std::string_view name, struct stat& st) const
    {
        if (::fstatat(::dirfd(dir), std::string(name).c_str(), &st, 0) == 0) return true;
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR || err == ELOOP) return false;
        throw FileSystemError(std::generic_category().message(err), folder / name);
    }
};

FolderReading::FolderReading(const std::filesystem::path& folder) : _system(std::make_unique<System>())
{
    _system->folder = folder;
    _system->dir = ::opendir(folder.c_str());
    if (_system->dir == nullptr) throw FileSystemError(std::generic_category().message(errno), folder);
}

FolderReading::~FolderReading() { ::closedir(_system->dir); }

RawListing FolderReading::read_all(ListingPace& pace)
{
    DIR* const dir = _system->dir;
    RawListing listing;
    // The folder's size in bytes bounds what its names take on the common
    // file systems; reserving by it spares growing the tables step by step.
    // Untouched reserved memory costs nothing.
    struct stat st;
    if (::fstat(::dirfd(dir), &st) == 0 && st.st_size > 0) {
        const auto bytes = static_cast<std::size_t>(std::min<off_t>(st.st_size, off_t{1} << 32));
        listing.names.reserve(bytes);
        listing.entries.reserve(bytes / 16);
    }
    while (true) {
        errno = 0;
        const dirent* d = ::readdir(dir);
        if (d == nullptr) break;
        const std::string_view name = d->d_name;
        if (name != "." && name != "..") listing.add(name, entry_type(d->d_type));
        pace.step(listing.entries.size());
    }
    if (errno != 0) throw FileSystemError(std::generic_category().message(errno), _system->folder);
    return listing;
}

bool FolderReading::compares_bytes() const { return folder_compares_bytes(::dirfd(_system->dir)); }

bool FolderReading::is_regular_file(const RawListing& listing, const RawEntry& entry, EntryTypeWay way, bool timed)
{
    System& system = *_system;
    system.flagged = false;
    system.time = {};
    // Listed by the time modified, a file that may be kept needs its status
    // for the time, whatever its type says.
    const bool may_be_kept = entry.type == EntryType::regular && !RawListing::has_leading_dot(entry);
    if (system.searchable && type_settles(entry.type, way) && !(timed && may_be_kept)) {
        return entry.type == EntryType::regular;
    }
    struct stat st;
    if (!system.status(listing.name(entry), st)) return false;
    system.searchable = true;
    system.flagged = hidden_by_flag(st);
    system.time = modified_time(st);
    return S_ISREG(st.st_mode);
}

bool FolderReading::has_hidden_flag() { return _system->flagged; }

ModifiedTime FolderReading::modified() { return _system->time; }

}  // namespace listing_detail

std::optional<std::size_t> count_entries(const std::filesystem::path& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return std::nullopt;
    std::size_t count = 0;
    errno = 0;
    while (const dirent* d = ::readdir(dir)) {
        const std::string_view name = d->d_name;
        if (name != "." && name != "..") ++count;
    }
    const bool complete = errno == 0;
    ::closedir(dir);
    if (!complete) return std::nullopt;
    return count;
}

}  // namespace zolvane::planning
