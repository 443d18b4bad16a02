#include "planning/target_folder.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "planning/entry_status.h"
#include "planning/file_system_error.h"
#include "planning/listing.h"

namespace zolvane::planning {

base::OwnedHandle TargetFolder::_lookup_handle(const std::filesystem::path& folder, CheckWay way)
{
    if (way == CheckWay::by_full_path) return {};
        // A handle for lookups only: it needs no right to read the folder, just
        // as a full path does not. Where none can be had, full paths answer
        // instead.
#ifdef O_PATH
    constexpr int lookup_only = O_PATH;
#else
    constexpr int lookup_only = O_RDONLY;
#endif
    return base::OwnedHandle(::open(folder.c_str(), lookup_only | O_DIRECTORY | O_CLOEXEC));
}

bool TargetFolder::has_entry(const HashedName& hashed) const
{
    const std::string_view name = hashed.name;
    // A full path too long for the system fails where the name alone would
    // not; such names go the long way, so they fail as they always did.
    if (_handle.valid() && _head.size() + name.size() < PATH_MAX) {
        // A name longer than the system takes fails its lookup; the listing
        // cannot hold it, so only the lookup tells.
        if (_listed != nullptr && name.size() <= NAME_MAX) {
            switch (_listed->lookup(hashed)) {
            case ListedNames::Answer::absent: return false;
            case ListedNames::Answer::present: return true;
            case ListedNames::Answer::ask_the_disk: break;
            }
        }
        char buffer[PATH_MAX];
        name.copy(buffer, name.size());
        buffer[name.size()] = '\0';
        struct stat st;
        if (::fstatat(_handle.get(), buffer, &st, 0) == 0) return true;
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR || err == ELOOP) return false;
        throw FileSystemError(std::generic_category().message(err), path_of(name));
    }
    return entry_kind(path_of(name)) != EntryKind::absent;
}

}  // namespace zolvane::planning
