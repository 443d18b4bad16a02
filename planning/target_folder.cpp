/*
 * Builds a TargetFolder's shared state once: the folder, the text in front of its names, a lookup
 * handle, and the listing only under from_listing.
 */
#include "planning/target_folder.h"

#include "base/joined_name.h"
#include "planning/listing.h"

namespace zolvane::planning {

TargetFolder::TargetFolder(const std::filesystem::path& folder, CheckWay way, const ListedNames* listed)
    : _folder(folder), _head(base::folder_head(folder)), _handle(_lookup_handle(folder, way)),
      _listed(way == CheckWay::from_listing ? listed : nullptr)
{
}

std::filesystem::path TargetFolder::path_of(std::string_view name) const { return base::joined_name(_folder, name); }

void TargetFolder::prefetch(const HashedName& name) const noexcept
{
    // Without a listing there is nothing in memory to load.
    if (_listed != nullptr) _listed->prefetch(name);
}

}  // namespace zolvane::planning
