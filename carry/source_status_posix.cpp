#include "carry/source_status.h"

#include "carry/carry_error.h"
#include "carry/move_no_replace.h"

namespace zolvane::carry_detail {

SourceStatus source_status(const std::filesystem::path::string_type& src, AheadRecord, VolumeNames& volumes,
                           std::optional<FileIdentity>& identity)
{
    SourceStatus status;
    EntryStatus entry;
    status.error = status_of(src.c_str(), entry);
    if (!status.error) {
        volumes.name(entry.identity, src.c_str());
        status.is_link = entry.is_link;
        identity = entry.identity;
        // A folder put in place of a planned file since the preview is not
        // the plan's to move.
        if (!entry.is_regular && !entry.is_link) {
            status.error = make_error_code(CarryError::not_a_file);
        }
    }
    return status;
}

std::error_code move_source(const RenamePlanItem& item, const std::optional<FileIdentity>& ahead, FileIdentity& made,
                            const BeforeAside& before_aside)
{
    // Taken before the move: should the name change hands in between, the
    // record names a file the move did not carry, and an undo refuses.
    made = ahead.value_or(FileIdentity{});
    return move_no_replace(item.src, item.dst, before_aside);
}

}  // namespace zolvane::carry_detail
