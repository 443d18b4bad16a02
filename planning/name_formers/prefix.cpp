#include <string>

#include "planning/mode_table.h"
#include "planning/name_formers/name_former.h"

namespace zolvane::planning {

// The new name, as typed, in front of the stem.
void form_prefix(const NameJob& job, NameSink& sink)
{
    const std::string_view new_name = job.settings.new_name;
    form_around_stem(job, sink,
                     [new_name](std::string& name, std::string_view stem) { name.append(new_name).append(stem); });
}

}  // namespace zolvane::planning
