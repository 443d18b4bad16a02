#include "planning/listing.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <system_error>

#include "planning/entry_status.h"
#include "planning/name_parts.h"
#include "planning/natural_order.h"
#include "base/progress_pace.h"
#include "planning/rename_plan.h"
#include "base/text.h"
#include "base/unicode_case.h"

#ifdef _WIN32
#include <windows.h>

#include "base/error_text.h"
#include "base/windows_path.h"
#else
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#endif
#ifdef __linux__
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#endif

namespace zolvane::planning {
namespace {

bool has_leading_dot(std::string_view name) { return !name.empty() && name.front() == '.'; }

// Every entry of a folder as it was read: its name in one shared text, and
// the type the listing reported (unknown where it reported none).
struct RawEntry {
    // The name's first 16 bytes, big end first and padded with zeros (no
    // name holds a zero byte), so most comparisons need not read the names.
    std::uint64_t head;
    std::uint64_t head_rest;
    std::size_t at;
    std::uint32_t length;
    unsigned char type;
#ifdef _WIN32
    std::uint64_t write_time = 0;  // the search gives it with the name, in FILETIME's ticks
#endif
};

// A file's last modification, to the precision the system keeps.
struct ModifiedTime {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
    auto operator<=>(const ModifiedTime&) const = default;
};

std::uint64_t big_end_first(std::string_view bytes)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        value = (value << 8) | (i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u);
    }
    return value;
}

struct RawListing {
    TableText<char> names;
    TableVector<RawEntry> entries;

    std::string_view name(const RawEntry& e) const { return std::string_view(names).substr(e.at, e.length); }
    void add(std::string_view name, unsigned char type)
    {
        entries.push_back({big_end_first(name), big_end_first(name.size() > 8 ? name.substr(8) : std::string_view()),
                           names.size(), static_cast<std::uint32_t>(name.size()), type});
        names.append(name);
    }
    // The name without reading the shared text where it fits in the head.
    void append_name(const RawEntry& e, TableText<char>& out) const
    {
        if (e.length > 16) {
            out.append(name(e));
            return;
        }
        for (std::uint32_t i = 0; i < e.length; ++i) {
            const std::uint64_t word = i < 8 ? e.head : e.head_rest;
            out.push_back(static_cast<char>(word >> (56 - 8 * (i % 8))));
        }
    }
    static bool has_leading_dot(const RawEntry& e) { return (e.head >> 56) == '.'; }
    bool less_by_bytes(const RawEntry& a, const RawEntry& b) const
    {
        if (a.head != b.head) return a.head < b.head;
        if (a.head_rest != b.head_rest) return a.head_rest < b.head_rest;
        // Equal first 16 bytes: a name that ends within them is a prefix of the other.
        if (a.length <= 16 || b.length <= 16) return a.length < b.length;
        return name(a).substr(16) < name(b).substr(16);
    }
};

// Sorts naturally, or else code point by code point. UTF-8 keeps that order
// in its bytes, so names are decoded only where the rule lower-cases them or
// one of them is not UTF-8 (its bytes stand for U+DC80..U+DCFF, which sort
// elsewhere).
void sort_entries(RawListing& listing, NameRule rule, ListingWays ways)
{
    auto& entries = listing.entries;
    if (ways.sorted_by == ListingOrder::natural) {
        std::vector<std::string_view> names(entries.size());
        for (std::size_t k = 0; k < entries.size(); ++k) names[k] = listing.name(entries[k]);
        TableVector<RawEntry> sorted;
        sorted.reserve(entries.size());
        for (const std::size_t k : natural_positions(names, rule)) sorted.push_back(entries[k]);
        entries = std::move(sorted);
        return;
    }
    const OrderWay way = ways.order;
    const bool by_bytes =
        way == OrderWay::bytes_where_utf8 && rule == NameRule::exact &&
        std::all_of(entries.begin(), entries.end(), [&](const RawEntry& e) { return is_utf8(listing.name(e)); });
    if (by_bytes) {
        std::sort(entries.begin(), entries.end(),
                  [&](const RawEntry& a, const RawEntry& b) { return listing.less_by_bytes(a, b); });
        return;
    }
    std::vector<std::u32string> keys(entries.size());
    for (std::size_t k = 0; k < entries.size(); ++k) {
        keys[k] = decode_text(listing.name(entries[k]));
        if (rule == NameRule::lower_cased) {
            for (char32_t& c : keys[k]) c = simple_lower(c);
        }
    }
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Under the Windows rule two names may compare equal; the exact names
    // then decide, so the order never depends on the order of the listing.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return keys[a] != keys[b] ? keys[a] < keys[b]
                                  : decode_text(listing.name(entries[a])) < decode_text(listing.name(entries[b]));
    });
    TableVector<RawEntry> sorted;
    sorted.reserve(entries.size());
    for (std::size_t k : order) sorted.push_back(entries[k]);
    entries = std::move(sorted);
}

// A stop asked for ends the listing between entries, and the entries found
// are reported at the control's pace. Both are looked at only every so many
// entries, so a listing of a million pays next to nothing for them.
class ListingPace {
public:
    explicit ListingPace(const PlanControl* control)
        : _control(control), _pace(control != nullptr ? control->interval : ProgressPace::Clock::duration())
    {
    }

    // After an entry was read; `found` counts them.
    void step(std::size_t found)
    {
        if (_control == nullptr || found % every != 0) return;
        if (_control->stop.stop_requested()) throw PlanStopped();
        if (_control->progress && _pace.due()) _control->progress({0, found});
    }

    // Before an entry is looked at once more.
    void check()
    {
        if (_control != nullptr && ++_checks % every == 0 && _control->stop.stop_requested()) throw PlanStopped();
    }

private:
    static constexpr std::size_t every = 1024;
    const PlanControl* _control;
    ProgressPace _pace;
    std::size_t _checks = 0;
};

#ifdef _WIN32

constexpr unsigned char type_unknown = 0;
constexpr unsigned char type_link = 1;  // a reparse point, whose own time is not what it points to's

// The system's own search, in the long path form, rather than
// std::filesystem, which in mingw reads folders through the C library's
// opendir, bound to 260 characters.
template <typename Each>
std::error_code for_each_name(const std::filesystem::path& folder, Each each)
{
    std::wstring pattern = system_path(folder);
    if (!pattern.ends_with(L'\\')) pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A drive's root has no "." or "..", so an empty one matches nothing.
        if (error == ERROR_FILE_NOT_FOUND) return {};
        return {static_cast<int>(error), std::system_category()};
    }
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") each(name, found);
    } while (FindNextFileW(search, &found));
    const DWORD error = GetLastError();
    FindClose(search);
    if (error != ERROR_NO_MORE_FILES) return {static_cast<int>(error), std::system_category()};
    return {};
}

RawListing read_folder(const std::filesystem::path& folder, ListingPace& pace)
{
    RawListing listing;
    const std::error_code ec = for_each_name(folder, [&](std::wstring_view name, const WIN32_FIND_DATAW& found) {
        const bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        listing.add(name_bytes(std::filesystem::path(name)), link ? type_link : type_unknown);
        listing.entries.back().write_time =
            (std::uint64_t{found.ftLastWriteTime.dwHighDateTime} << 32) | found.ftLastWriteTime.dwLowDateTime;
        pace.step(listing.entries.size());
    });
    if (ec) throw FileSystemError(error_text(ec), folder);
    return listing;
}

// The last write time of what a link points to: opening the entry follows it.
std::uint64_t followed_write_time(const std::filesystem::path& path)
{
    const HANDLE handle =
        CreateFileW(system_path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info;
    const bool read = handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, &info) != 0;
    const DWORD error = GetLastError();
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    if (!read) throw FileSystemError(error_text({static_cast<int>(error), std::system_category()}), path);
    return (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) | info.ftLastWriteTime.dwLowDateTime;
}

// FILETIME counts 100 ns ticks.
ModifiedTime modified_time(std::uint64_t ticks)
{
    return {static_cast<std::int64_t>(ticks / 10'000'000), static_cast<std::uint32_t>(ticks % 10'000'000 * 100)};
}

template <typename Keep>
void keep_visible_files(const std::filesystem::path& folder, const RawListing& listing, ListingWays ways,
                        ListingPace& pace, Keep keep)
{
    const bool timed = ways.sorted_by == ListingOrder::modified;
    for (const RawEntry& entry : listing.entries) {
        pace.check();
        const std::string_view bytes = listing.name(entry);
        const auto path = joined_name(folder, bytes);
        if (entry_kind(path) != EntryKind::regular_file || _is_hidden_file(path)) continue;
        if (!timed) {
            keep(entry, ModifiedTime{});
            continue;
        }
        keep(entry, modified_time(entry.type == type_link ? followed_write_time(path) : entry.write_time));
    }
}

#else

class Directory {
public:
    explicit Directory(const std::filesystem::path& folder) : _folder(folder), _dir(::opendir(folder.c_str()))
    {
        if (_dir == nullptr) throw FileSystemError(std::generic_category().message(errno), folder);
    }
    ~Directory() { ::closedir(_dir); }
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    RawListing read_all(ListingPace& pace)
    {
        RawListing listing;
        // The folder's size in bytes bounds what its names take on the
        // common file systems; reserving by it spares growing the tables
        // step by step. Untouched reserved memory costs nothing.
        struct stat st;
        if (::fstat(::dirfd(_dir), &st) == 0 && st.st_size > 0) {
            const auto bytes = static_cast<std::size_t>(std::min<off_t>(st.st_size, off_t{1} << 32));
            listing.names.reserve(bytes);
            listing.entries.reserve(bytes / 16);
        }
        while (true) {
            errno = 0;
            const dirent* d = ::readdir(_dir);
            if (d == nullptr) break;
            const std::string_view name = d->d_name;
            if (name != "." && name != "..") listing.add(name, d->d_type);
            pace.step(listing.entries.size());
        }
        if (errno != 0) throw FileSystemError(std::generic_category().message(errno), _folder);
        return listing;
    }

    // The entry's status relative to this folder, links followed: one lookup
    // of the name instead of a walk along the whole path. False where the
    // entry is not there.
    bool status(std::string_view name, struct stat& st) const
    {
        if (::fstatat(::dirfd(_dir), std::string(name).c_str(), &st, 0) == 0) return true;
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR || err == ELOOP) return false;
        throw FileSystemError(std::generic_category().message(err), _folder / name);
    }

    // Whether a lookup in this folder finds a name exactly by its bytes, so
    // that the names listed tell what a lookup would.
    bool compares_bytes() const
    {
#ifdef __linux__
        struct statfs fs;
        if (::fstatfs(::dirfd(_dir), &fs) != 0) return false;
        const auto type = static_cast<unsigned long>(fs.f_type);
        if (type != EXT4_SUPER_MAGIC && type != BTRFS_SUPER_MAGIC && type != TMPFS_MAGIC) return false;
        int flags = 0;
        if (::ioctl(::dirfd(_dir), FS_IOC_GETFLAGS, &flags) != 0) return false;
        return (flags & (FS_CASEFOLD_FL | FS_ENCRYPT_FL)) == 0;
#else
        return false;
#endif
    }

private:
    std::filesystem::path _folder;
    DIR* _dir;
};

// Whether the listing's own type settles the entry: anything but a link or
// an unknown type is what it says. Where the platform keeps a hidden flag in
// the status, every entry needs its status anyway.
bool type_settles(unsigned char type, EntryTypeWay way)
{
#if defined(UF_HIDDEN)
    (void)type, (void)way;
    return false;
#else
    return way == EntryTypeWay::from_listing && type != DT_UNKNOWN && type != DT_LNK;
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

template <typename Keep>
void keep_visible_files(Directory& directory, const RawListing& listing, ListingWays ways, ListingPace& pace, Keep keep)
{
    // A status read fails for every entry alike where the folder may be read
    // but not searched, and then the first entry in order fails the listing.
    // Until one read has worked, every entry is read, so the same entry fails.
    bool searchable = false;
    // Listed by the time modified, a file that may be kept needs its status
    // for the time, whatever its type says.
    const bool timed = ways.sorted_by == ListingOrder::modified;
    for (const RawEntry& entry : listing.entries) {
        pace.check();
        bool regular = false;
        bool flagged = false;
        ModifiedTime time;
        const bool may_be_kept = entry.type == DT_REG && !RawListing::has_leading_dot(entry);
        if (searchable && type_settles(entry.type, ways.entry_type) && !(timed && may_be_kept)) {
            regular = entry.type == DT_REG;
        } else {
            struct stat st;
            if (directory.status(listing.name(entry), st)) {
                searchable = true;
                regular = S_ISREG(st.st_mode);
                flagged = hidden_by_flag(st);
                time = modified_time(st);
            }
        }
        if (!regular || RawListing::has_leading_dot(entry) || flagged) continue;
        keep(entry, time);
    }
}

#endif

}  // namespace

FolderListing list_folder(const std::filesystem::path& folder, NameRule rule, ListingWays ways,
                          const PlanControl* control)
{
    ListingPace pace(control);
#ifdef _WIN32
    RawListing listing = read_folder(folder, pace);
    sort_entries(listing, rule, ways);
    const auto& source = folder;
    FolderListing result;
#else
    Directory directory(folder);
    RawListing listing = directory.read_all(pace);
    FolderListing result;
    if (ways.keep_names && directory.compares_bytes()) {
        ListedNames& names = result._listed_names.emplace();
        names._all.reserve(listing.entries.size(), listing.names.size());
        // Each name's place is fetched a few names ahead: the table is read
        // at random, and waiting for each place in turn took most of the time.
        constexpr std::size_t ahead = 8;
        std::uint64_t hashes[ahead] = {};
        const auto& entries = listing.entries;
        for (std::size_t k = 0; k < entries.size() + ahead; ++k) {
            if (k >= ahead) {
                const RawEntry& entry = entries[k - ahead];
                names._all.insert(HashedName(listing.name(entry), hashes[k % ahead]));
                if (entry.type == DT_LNK || entry.type == DT_UNKNOWN) names._needs_status.insert(listing.name(entry));
            }
            if (k < entries.size()) {
                const HashedName coming(listing.name(entries[k]));
                names._all.prefetch(coming);
                hashes[k % ahead] = coming.hash;
            }
        }
    }
    sort_entries(listing, rule, ways);
    auto& source = directory;
#endif
    result._entries = listing.entries.size();
    result._files.reserve(listing.entries.size());
    result._names.reserve(listing.names.size());
    const bool timed = ways.sorted_by == ListingOrder::modified;
    std::vector<ModifiedTime> times;
    if (timed) times.reserve(listing.entries.size());
    // The names again, now in order, so that planning reads them front to back.
    keep_visible_files(source, listing, ways, pace, [&](const RawEntry& entry, ModifiedTime time) {
        result._files.push_back({result._names.size(), entry.length});
        listing.append_name(entry, result._names);
        if (timed) times.push_back(time);
    });
    if (!timed) return result;

    // The times are known only now, read in name order, which settles their ties.
    std::vector<std::size_t> positions(result.size());
    std::iota(positions.begin(), positions.end(), std::size_t{0});
    std::sort(positions.begin(), positions.end(),
              [&](std::size_t a, std::size_t b) { return times[a] != times[b] ? times[a] < times[b] : a < b; });
    TableText<char> names;
    names.reserve(result._names.size());
    TableVector<FolderListing::File> files;
    files.reserve(result._files.size());
    for (const std::size_t k : positions) {
        files.push_back({names.size(), result._files[k].length});
        names.append(result.name(k));
    }
    result._names = std::move(names);
    result._files = std::move(files);
    return result;
}

bool _is_hidden_file(const std::filesystem::path& path)
{
    return has_leading_dot(name_bytes(path)) || has_hidden_flag(path);
}

std::vector<std::filesystem::path> _list_visible_files(const std::filesystem::path& folder, NameRule rule,
                                                       ListingOrder order)
{
    const FolderListing listing = list_folder(folder, rule, order);
    std::vector<std::filesystem::path> files;
    files.reserve(listing.size());
    for (std::size_t k = 0; k < listing.size(); ++k) {
        const std::string_view bytes = listing.name(k);
#ifdef _WIN32
        files.push_back(joined_name(folder, bytes));
#else
        files.push_back(folder / bytes);
#endif
    }
    return files;
}

std::optional<std::size_t> count_entries(const std::filesystem::path& folder)
{
    std::size_t count = 0;
#ifdef _WIN32
    if (for_each_name(folder, [&](std::wstring_view, const WIN32_FIND_DATAW&) { ++count; })) return std::nullopt;
#else
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return std::nullopt;
    errno = 0;
    while (const dirent* d = ::readdir(dir)) {
        const std::string_view name = d->d_name;
        if (name != "." && name != "..") ++count;
    }
    const bool complete = errno == 0;
    ::closedir(dir);
    if (!complete) return std::nullopt;
#endif
    return count;
}

}  // namespace zolvane::planning
