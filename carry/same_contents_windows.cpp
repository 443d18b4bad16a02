#include "carry/same_contents.h"

#include <windows.h>

#include "base/windows_path.h"
#include "base/system_call.h"

namespace zolvane::carry_detail {

namespace {

// Fills `buffer` as far as the file goes.
std::error_code _read_chunk(HANDLE file, char* buffer, std::size_t size, std::size_t& got)
{
    got = 0;
    while (got < size) {
        DWORD n = 0;
        if (!ReadFile(file, buffer + got, static_cast<DWORD>(size - got), &n, nullptr)) {
            return base::last_error();
        }
        if (n == 0) {
            break;
        }
        got += n;
    }
    return {};
}

// Read access with every sharing mode, so that the comparison never stands
// in anyone's way; `reparse`: the entry itself, not what a link leads to.
HANDLE _open(const std::filesystem::path& path, DWORD reparse)
{
    return CreateFileW(base::system_path(path).c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_SEQUENTIAL_SCAN | reparse, nullptr);
}

}  // namespace

std::error_code same_contents(const std::filesystem::path& copy, const std::filesystem::path& original,
                              ChunkWatch& watch, bool& same)
{
    same = false;
    const base::OwnedHandle ours(_open(copy, FILE_FLAG_OPEN_REPARSE_POINT));
    if (!ours.valid()) {
        return base::last_error();
    }
    const base::OwnedHandle theirs(_open(original, 0));
    if (!theirs.valid()) {
        return base::last_error();
    }
    BY_HANDLE_FILE_INFORMATION ours_info{};
    BY_HANDLE_FILE_INFORMATION theirs_info{};
    if (!GetFileInformationByHandle(ours.get(), &ours_info) ||
        !GetFileInformationByHandle(theirs.get(), &theirs_info)) {
        return base::last_error();
    }
    constexpr DWORD not_plain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    if ((ours_info.dwFileAttributes & not_plain) != 0 || ours_info.nFileSizeHigh != theirs_info.nFileSizeHigh ||
        ours_info.nFileSizeLow != theirs_info.nFileSizeLow) {
        return {};
    }
    const auto reader = [](HANDLE file) {
        return
            [file](char* buffer, std::size_t size, std::size_t& got) { return _read_chunk(file, buffer, size, got); };
    };
    return same_chunks(reader(ours.get()), reader(theirs.get()), watch, same);
}

}  // namespace zolvane::carry_detail
