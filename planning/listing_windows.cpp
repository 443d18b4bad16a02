#include "planning/listing_platform.h"

#include <windows.h>

#include <string>
#include <system_error>

#include "base/error_text.h"
#include "base/joined_name.h"
#include "base/system_call.h"
#include "base/windows_path.h"
#include "planning/entry_status.h"
#include "planning/file_system_error.h"
#include "planning/name_parts.h"

namespace zolvane::planning {
namespace {

// The system's own search, in the long path form, rather than
// std::filesystem, which in mingw reads folders through the C library's
// opendir, bound to 260 characters.
template <typename Each>
std::error_code for_each_name(const std::filesystem::path& folder, Each each)
{
    std::wstring pattern = base::system_path(folder);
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

std::uint64_t ticks_of(const FILETIME& time) { return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime; }

// The last write time of what a link points to: opening the entry follows it.
std::uint64_t followed_write_time(const std::filesystem::path& path)
{
    base::EntryInfo info;
    if (const std::error_code ec = base::read_entry(path, base::LinkWay::followed, info)) {
        throw FileSystemError(error_text(ec), path);
    }
    return info.written;
}

}  // namespace

namespace listing_detail {

struct FolderReading::System {
    std::filesystem::path folder;
    // The entry last found a regular file.
    std::filesystem::path path;
    const RawEntry* entry = nullptr;
};

FolderReading::FolderReading(const std::filesystem::path& folder) : _system(std::make_unique<System>())
{
    _system->folder = folder;
}

FolderReading::~FolderReading() = default;

RawListing FolderReading::read_all(ListingPace& pace)
{
    RawListing listing;
    const std::filesystem::path& folder = _system->folder;
    const std::error_code ec = for_each_name(folder, [&](std::wstring_view name, const WIN32_FIND_DATAW& found) {
        // A reparse point is a link, whose own time is not what it points to's.
        const bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        listing.add(name_bytes(std::filesystem::path(name)), link ? EntryType::link : EntryType::unknown);
        listing.entries.back().write_time = ticks_of(found.ftLastWriteTime);
        pace.step(listing.entries.size());
    });
    if (ec) throw FileSystemError(error_text(ec), folder);
    return listing;
}

bool FolderReading::compares_bytes() const { return false; }

bool FolderReading::is_regular_file(const RawListing& listing, const RawEntry& entry, EntryTypeWay, bool)
{
    _system->path = base::joined_name(_system->folder, listing.name(entry));
    _system->entry = &entry;
    return entry_kind(_system->path) == EntryKind::regular_file;
}

bool FolderReading::has_hidden_flag() { return planning::has_hidden_flag(_system->path); }

// FILETIME counts 100 ns ticks.
ModifiedTime FolderReading::modified()
{
    const RawEntry& entry = *_system->entry;
    const std::uint64_t ticks = entry.type == EntryType::link ? followed_write_time(_system->path) : entry.write_time;
    return {static_cast<std::int64_t>(ticks / 10'000'000), static_cast<std::uint32_t>(ticks % 10'000'000 * 100)};
}

}  // namespace listing_detail

std::optional<std::size_t> count_entries(const std::filesystem::path& folder)
{
    std::size_t count = 0;
    if (for_each_name(folder, [&](std::wstring_view, const WIN32_FIND_DATAW&) { ++count; })) return std::nullopt;
    return count;
}

}  // namespace zolvane::planning
