#include <string>

#include "planning/mode_table.h"
#include "planning/name_parts.h"

namespace zolvane::planning {

// The new name, as typed, followed by the moment taken as the date format
// writes it; the stem goes, the extension stays.
void form_date(const NameJob& job, NameSink& sink)
{
    const std::string_view new_name = job.settings.new_name;
    std::string name;
    for (std::size_t k = 0; k < job.files.size(); ++k) {
        const std::string_view source = job.files.name(k);
        name.assign(new_name);
        job.date_format.append(name, job.moments[k]);
        name.append(split_stem_ext_bytes(source).second).append(job.formats.of(k));
        sink.add(source, name);
    }
}

}  // namespace zolvane::planning
