#include "carry/move_no_replace.h"

#include <windows.h>

#include "base/windows_path.h"
#include "base/system_call.h"

namespace zolvane {

std::error_code move_no_replace(const std::filesystem::path& src, const std::filesystem::path& dst)
{
    if (!base::windows_can_hold(dst.filename().native())) {
        return {ERROR_INVALID_NAME, std::system_category()};
    }
    // Without MOVEFILE_REPLACE_EXISTING the call itself refuses a taken name.
    if (MoveFileExW(base::system_path(src).c_str(), base::system_path(dst).c_str(), 0)) {
        return {};
    }
    return base::last_error();
}

}  // namespace zolvane
