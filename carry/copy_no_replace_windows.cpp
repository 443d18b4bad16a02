#include "carry/copy_no_replace_platform.h"

#include <cstdint>
#include <utility>

#include <windows.h>

#include "base/windows_path.h"
#include "base/system_call.h"
#include "carry/temporary_name.h"

namespace zolvane::carry_detail {

void remove_temporary(const std::filesystem::path& path) noexcept
{
    // The copy carries the source's read-only attribute, which DeleteFileW refuses.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
}

namespace {

// The watch answers between the chunks CopyFileExW reports; a stop makes it
// cancel, and it removes the part it wrote itself.
DWORD CALLBACK _chunk_done(LARGE_INTEGER, LARGE_INTEGER written, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD, HANDLE,
                           HANDLE, LPVOID watch)
{
    const auto bytes = static_cast<std::uint64_t>(written.QuadPart);
    return static_cast<ChunkWatch*>(watch)->go_on(bytes) ? PROGRESS_CONTINUE : PROGRESS_CANCEL;
}

}  // namespace

std::error_code platform_copy_no_replace(const std::filesystem::path& src, const std::filesystem::path& dst,
                                         FileIdentity* made, ChunkWatch* watch)
{
    if (!base::windows_can_hold(dst.filename().native())) {
        return {ERROR_INVALID_NAME, std::system_category()};
    }
    // CopyFileExW brings times, attributes and alternate streams along, but
    // writes under the name it is given; so it fills a dot-name beside the
    // target (dot-names are never listed), and only the finished file moves
    // onto the final name. Without MOVEFILE_REPLACE_EXISTING that move
    // refuses a taken name.
    const std::filesystem::path folder = folder_of(dst);
    std::error_code ec;
    const std::wstring from = base::system_path(src);
    std::wstring temp;
    for (int attempt = 0;; ++attempt) {
        const std::filesystem::path name = temporary_name();
        if (watch != nullptr && !watch->making_temporary(name)) {
            return std::make_error_code(std::errc::operation_canceled);
        }
        temp = base::system_path(folder / name);
        if (CopyFileExW(from.c_str(), temp.c_str(), watch == nullptr ? nullptr : _chunk_done, watch, nullptr,
                        COPY_FILE_FAIL_IF_EXISTS)) {
            break;
        }
        ec = base::last_error();
        if (ec.value() == ERROR_REQUEST_ABORTED) {
            return std::make_error_code(std::errc::operation_canceled);
        }
        if ((ec.value() != ERROR_FILE_EXISTS && ec.value() != ERROR_ALREADY_EXISTS) || attempt == 15) {
            return ec;
        }
    }
    TemporaryGuard guard(temp);
    if (watch != nullptr) {
        FileIdentity ahead;
        if (identify(temp, ahead)) {
            ahead = {};
        }
        if (!watch->publishing(ahead)) {
            return std::make_error_code(std::errc::operation_canceled);
        }
    }
    if (!MoveFileExW(temp.c_str(), base::system_path(dst).c_str(), 0)) {
        return base::last_error();
    }
    guard.published();
    // Taken under the final name, since FAT and exFAT derive the file index
    // from the directory entry. Should that fail, the copy is still done, and
    // an undo, matching no file, keeps it.
    if (made != nullptr && identify(dst, *made)) {
        *made = {};
    }
    return {};
}

}  // namespace zolvane::carry_detail
