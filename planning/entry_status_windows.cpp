#include "planning/entry_status.h"

#include <windows.h>

#include <system_error>

#include "base/error_text.h"
#include "base/system_call.h"
#include "base/windows_path.h"
#include "planning/file_system_error.h"

namespace zolvane::planning {
namespace {

// A dangling link reads as absent too.
bool _absent(const std::error_code& ec) { return means_absent(ec) || ec == std::errc::too_many_symbolic_link_levels; }

}  // namespace

// The system's calls, in the long path form, rather than std::filesystem,
// whose status in mingw goes through the C library's stat: bound to 260
// characters, and not made for that form.
EntryKind entry_kind(const std::filesystem::path& path)
{
    DWORD attributes = GetFileAttributesW(base::system_path(path).c_str());
    std::error_code ec;
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        ec = base::last_error();
    } else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // The attributes of what a link points to: opening the entry follows it.
        base::EntryInfo info;
        ec = base::read_entry(path, base::LinkWay::followed, info);
        attributes = info.attributes;
    }
    if (ec) {
        if (_absent(ec)) return EntryKind::absent;
        throw FileSystemError(error_text(ec), path);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::folder;
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return EntryKind::other;
    return EntryKind::regular_file;
}

bool has_hidden_flag(const std::filesystem::path& path)
{
    // Opening the entry follows links, as the rest of the status does;
    // GetFileAttributesW would report the link's own attributes.
    base::EntryInfo info;
    return !base::read_entry(path, base::LinkWay::followed, info) && (info.attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

}  // namespace zolvane::planning
