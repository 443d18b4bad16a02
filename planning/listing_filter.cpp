#include "planning/listing_filter.h"

#include <string>

#include "planning/entry_status.h"
#include "planning/name_parts.h"

namespace zolvane::planning {

bool _is_hidden_file(const std::filesystem::path& path)
{
    const std::string name = name_bytes(path);
    return (!name.empty() && name.front() == '.') || has_hidden_flag(path);
}

}  // namespace zolvane::planning
