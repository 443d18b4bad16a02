/*
 * Opens the two files with Win32 calls and reads them in full chunks for same_contents. The copy
 * is opened as the entry itself, so a link at its name is seen as a reparse point and judged not
 * comparable, while the original is opened through any link. Both handles allow reading, writing
 * and deletion by others while they are held.
 */
#include "carry/same_contents_platform.h"

#include <windows.h>

#include "base/windows_path.h"

namespace zolvane::carry_detail {

namespace {

// Read access with every sharing mode, so that the comparison never stands
// in anyone's way; `reparse`: the entry itself, not what a link leads to.
HANDLE _open(const std::filesystem::path& path, DWORD reparse)
{
    return CreateFileW(base::system_path(path).c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_SEQUENTIAL_SCAN | reparse, nullptr);
}

}  // namespace

std::error_code open_to_compare(const std::filesystem::path& copy, const std::filesystem::path& original,
                                base::OwnedHandle& ours, base::OwnedHandle& theirs, bool& comparable)
{
    comparable = false;
    ours.reset(_open(copy, FILE_FLAG_OPEN_REPARSE_POINT));
    if (!ours.valid()) {
        return base::last_error();
    }
    theirs.reset(_open(original, 0));
    if (!theirs.valid()) {
        return base::last_error();
    }
    BY_HANDLE_FILE_INFORMATION ours_info{};
    BY_HANDLE_FILE_INFORMATION theirs_info{};
    if (!GetFileInformationByHandle(ours.get(), &ours_info) ||
        !GetFileInformationByHandle(theirs.get(), &theirs_info)) {
        return base::last_error();
    }
    // Only the copy's attributes are tested: a folder or reparse point there cannot hold the
    // original's bytes. The sizes are compared as their two 32-bit halves.
    constexpr DWORD not_plain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    comparable = (ours_info.dwFileAttributes & not_plain) == 0 &&
                 ours_info.nFileSizeHigh == theirs_info.nFileSizeHigh &&
                 ours_info.nFileSizeLow == theirs_info.nFileSizeLow;
    return {};
}

std::error_code read_chunk(const base::OwnedHandle& file, char* buffer, std::size_t size, std::size_t& got)
{
    got = 0;
    while (got < size) {
        DWORD n = 0;
        // ReadFile takes a DWORD count, so the remaining size is narrowed to one.
        if (!ReadFile(file.get(), buffer + got, static_cast<DWORD>(size - got), &n, nullptr)) {
            return base::last_error();
        }
        // Success with zero bytes read marks the end of the file.
        if (n == 0) {
            break;
        }
        got += n;
    }
    return {};
}

}  // namespace zolvane::carry_detail
