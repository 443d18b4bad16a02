#include "planning/target_folder.h"

#include "planning/entry_status.h"

namespace zolvane::planning {

// The system looks a name up only along its full path.
base::OwnedHandle TargetFolder::_lookup_handle(const std::filesystem::path&, CheckWay) { return {}; }

bool TargetFolder::has_entry(const HashedName& hashed) const
{
    return entry_kind(path_of(hashed.name)) != EntryKind::absent;
}

}  // namespace zolvane::planning
