#include <string>

#include "planning/mode_table.h"
#include "planning/name_parts.h"

namespace zolvane::planning {

// The new name, as typed, in front of the stem.
void form_prefix(const NameJob& job, NameSink& sink)
{
    const std::string_view new_name = job.settings.new_name;
    std::string name;
    for (std::size_t k = 0; k < job.files.size(); ++k) {
        const std::string_view source = job.files.name(k);
        const auto [stem, extension] = split_stem_ext_bytes(source);
        name.assign(new_name).append(stem).append(extension).append(job.formats.of(k));
        sink.add(source, name);
    }
}

}  // namespace zolvane::planning
