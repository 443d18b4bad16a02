/*
 * Removes a file with unlink, which takes a symbolic link itself, not its target.
 */
#include "carry/remove_file.h"

#include <unistd.h>

#include "base/system_call.h"

namespace zolvane::carry_detail {

std::error_code remove_file(const std::filesystem::path& path)
{
    return ::unlink(path.c_str()) == 0 ? std::error_code{} : base::errno_error();
}

}  // namespace zolvane::carry_detail
