/*
 * The Windows side of PhotoFile. The path goes through base::system_path, is opened with full
 * sharing, and is kept only when it is a disk file. Reads are positional, with the offset given in
 * an OVERLAPPED, in steps of at most 1 GiB so each count fits a DWORD. map() makes a read-only
 * file mapping and a view of the whole file. modified_unix_ms turns the last-write FILETIME into
 * Unix milliseconds.
 */
#include "photo_dates/photo_file.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "base/system_call.h"
#include "base/windows_path.h"

namespace zolvane::photo_dates {
namespace {

// FILETIME counts 100 ns steps since 1601-01-01.
constexpr std::int64_t _ms_from_1601_to_1970 = 11644473600000;

}  // namespace

PhotoFile::PhotoFile(const std::filesystem::path& path)
{
    std::wstring system;
    try {
        system = base::system_path(path);
    } catch (...) {
        // A path that cannot be converted leaves the file closed instead of throwing out of the
        // constructor.
        return;
    }
    // Others may go on reading, writing, renaming or removing it meanwhile,
    // as they could with the file not open.
    base::OwnedHandle file(CreateFileW(system.c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return;
    LARGE_INTEGER size;
    // Pipes and character devices are refused: only FILE_TYPE_DISK is kept.
    if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.get(), &size)) return;
    _file = std::move(file);
    _size = static_cast<std::uint64_t>(size.QuadPart);
}

PhotoFile::~PhotoFile()
{
    _release_head();
    unmap();
}

bool PhotoFile::is_open() const noexcept { return _file.valid(); }

std::size_t PhotoFile::_read_from_system(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) noexcept
{
    std::size_t done = 0;
    while (done < count && is_open()) {
        const std::uint64_t at = offset + done;
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        // 1u << 30 is 1 GiB; ReadFile takes a DWORD count, so a larger request is split into
        // steps.
        const DWORD step = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(_file.get(), buffer + done, step, &got, &where) || got == 0) break;
        done += got;
    }
    _bytes_read += done;
    return done;
}

const std::uint8_t* PhotoFile::map() noexcept
{
    if (_view || !is_open() || _size == 0) return _view;
    _mapping.reset(CreateFileMappingW(_file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!_mapping.valid()) return nullptr;
    _view = static_cast<const std::uint8_t*>(MapViewOfFile(_mapping.get(), FILE_MAP_READ, 0, 0, 0));
    // A failed view also closes the mapping handle, through unmap().
    if (!_view) unmap();
    return _view;
}

void PhotoFile::unmap() noexcept
{
    if (_view) UnmapViewOfFile(_view);
    _mapping.reset();
    _view = nullptr;
}

std::optional<std::int64_t> modified_unix_ms(const std::filesystem::path& path) noexcept
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    try {
        if (!GetFileAttributesExW(base::system_path(path).c_str(), GetFileExInfoStandard, &data)) {
            return std::nullopt;
        }
    } catch (...) {
        return std::nullopt;
    }
    const std::int64_t ticks =
        (static_cast<std::int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    // Example: 116444736000000000 ticks, 1970-01-01, give 11644473600000 ms, and less the offset,
    // 0.
    return ticks / 10000 - _ms_from_1601_to_1970;
}

}  // namespace zolvane::photo_dates
