#include "carry/same_contents.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include <windows.h>

#include "base/windows_path.h"
#include "base/system_call.h"

namespace zolvane::carry_detail {

namespace {

constexpr DWORD chunk_size = DWORD{1} << 18;

// Fills `buffer` as far as the file goes.
std::error_code _read_chunk(HANDLE file, char* buffer, DWORD& got)
{
    got = 0;
    while (got < chunk_size) {
        DWORD n = 0;
        if (!ReadFile(file, buffer + got, chunk_size - got, &n, nullptr)) {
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
    const std::unique_ptr<char[]> buffers(new char[2 * std::size_t{chunk_size}]);
    char* const a = buffers.get();
    char* const b = a + chunk_size;
    std::uint64_t compared = 0;
    for (;;) {
        DWORD got_a = 0;
        DWORD got_b = 0;
        if (std::error_code ec = _read_chunk(ours.get(), a, got_a)) {
            return ec;
        }
        if (std::error_code ec = _read_chunk(theirs.get(), b, got_b)) {
            return ec;
        }
        if (got_a != got_b || std::memcmp(a, b, got_a) != 0) {
            return {};
        }
        if (got_a == 0) {
            same = true;
            return {};
        }
        compared += got_a;
        if (!watch.go_on(compared)) {
            return std::make_error_code(std::errc::operation_canceled);
        }
    }
}

}  // namespace zolvane::carry_detail
