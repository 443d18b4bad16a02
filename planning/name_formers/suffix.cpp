#include <string>

#include "planning/mode_table.h"
#include "planning/name_formers/name_former.h"

namespace zolvane::planning {

// The new name, as typed, behind the stem and before the extension.
void form_suffix(const NameJob& job, NameSink& sink)
{
    const std::string_view new_name = job.settings.new_name;
    form_around_stem(job, sink,
                     [new_name](std::string& name, std::string_view stem) { name.append(stem).append(new_name); });
}

}  // namespace zolvane::planning
