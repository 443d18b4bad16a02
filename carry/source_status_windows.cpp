#include "carry/source_status.h"

#include <windows.h>

#include "base/windows_path.h"
#include "carry/carry_error.h"
#include "carry/move_no_replace.h"
#include "base/system_call.h"

namespace zolvane::carry_detail {

SourceStatus source_status(const std::filesystem::path::string_type& src, AheadRecord ahead, VolumeNames&,
                           std::optional<FileIdentity>& identity)
{
    SourceStatus status;
    const std::filesystem::path path(src);
    const DWORD attributes = GetFileAttributesW(base::system_path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        status.error = base::last_error();
    }
    status.is_link = !status.error && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (!status.error && !status.is_link && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        status.error = make_error_code(CarryError::not_a_file);
    }
    if (!status.error && ahead == AheadRecord::journal) {
        FileIdentity taken;
        if (!identify(path, taken)) {
            identity = taken;
        }
    }
    return status;
}

std::error_code move_source(const RenamePlanItem& item, const std::optional<FileIdentity>&, FileIdentity& made,
                            const BeforeAside& before_aside)
{
    // Taken under the new name, since FAT and exFAT derive the file index
    // from the directory entry. Should that fail, the move is still done, and
    // an undo, matching no file, leaves it where it is.
    made = {};
    const std::error_code ec = move_no_replace(item.src, item.dst, before_aside);
    if (!ec && identify(item.dst, made)) {
        made = {};
    }
    return ec;
}

}  // namespace zolvane::carry_detail
