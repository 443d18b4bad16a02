/*
 * Reads an entry's status with links followed and sorts it into the planner's kinds, or reports
 * the hidden flag where the platform defines UF_HIDDEN.
 */
#include "planning/entry_status.h"

#include <cerrno>
#include <system_error>

#include "base/system_call.h"
#include "planning/file_system_error.h"

namespace zolvane::planning {

EntryKind entry_kind(const std::filesystem::path& path)
{
    base::EntryInfo st;
    if (const std::error_code ec = base::read_entry(path, base::LinkWay::followed, st)) {
        const int err = ec.value();
        // Errors meaning the entry is missing, behind a non-folder, or in a link loop read as
        // absent; any other error throws with the system's message.
        if (err == ENOENT || err == ENOTDIR || err == ELOOP) return EntryKind::absent;
        throw FileSystemError(ec.message(), path);
    }
    if (S_ISREG(st.st_mode)) return EntryKind::regular_file;
    if (S_ISDIR(st.st_mode)) return EntryKind::folder;
    // Devices, pipes and sockets end up here.
    return EntryKind::other;
}

bool has_hidden_flag([[maybe_unused]] const std::filesystem::path& path)
{
#if defined(UF_HIDDEN)
    base::EntryInfo st;
    return !base::read_entry(path, base::LinkWay::followed, st) && (st.st_flags & UF_HIDDEN) != 0;
#else
    return false;
#endif
}

}  // namespace zolvane::planning
