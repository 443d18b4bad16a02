#include "carry/remove_file.h"

#include <string>

#include <windows.h>

#include "base/windows_path.h"
#include "base/system_call.h"

namespace zolvane::carry_detail {

std::error_code remove_file(const std::filesystem::path& path)
{
    // A copy carries its source's read-only attribute, which DeleteFileW
    // refuses; the attribute comes back if the file stays after all.
    const std::wstring long_path = base::system_path(path);
    const DWORD attributes = GetFileAttributesW(long_path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return base::last_error();
    }
    const bool read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (read_only && !SetFileAttributesW(long_path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY})) {
        return base::last_error();
    }
    if (DeleteFileW(long_path.c_str())) {
        return {};
    }
    const std::error_code ec = base::last_error();
    if (read_only) {
        SetFileAttributesW(long_path.c_str(), attributes);
    }
    return ec;
}

}  // namespace zolvane::carry_detail
