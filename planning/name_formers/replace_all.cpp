#include <string>

#include "base/text.h"
#include "planning/mode_table.h"
#include "planning/name_parts.h"
#include "planning/plan_error.h"
#include "planning/transforms.h"

namespace zolvane::planning {

// The new name, numbered, or one keyword per file; the stem goes, the
// extension stays.
void form_replace_all(const NameJob& job, NameSink& sink)
{
    const FolderListing& files = job.files;
    std::string name;
    if (const auto keywords = _parse_keyword_list(job.new_name)) {
        if (keywords->size() < files.size()) {
            throw PlanError(PlanFailure::missing_keywords, files.size() - keywords->size());
        }
        for (std::size_t k = 0; k < files.size(); ++k) {
            const std::string_view source = files.name(k);
            name.assign(base::encode_text((*keywords)[k]))
                .append(split_stem_ext_bytes(source).second)
                .append(job.formats.of(k));
            sink.add(source, name);
        }
        return;
    }
    const std::string base = base::encode_text(_normalize_single_keyword(job.new_name));
    // A lone file is not numbered; else every number as wide as the last.
    const std::size_t width = files.size() == 1 ? 0 : std::to_string(files.size()).size();
    for (std::size_t k = 0; k < files.size(); ++k) {
        const std::string_view source = files.name(k);
        name.assign(base);
        if (width != 0) name.append(1, '_').append(base::encode_text(base::decimal_text(k + 1, width)));
        name.append(split_stem_ext_bytes(source).second).append(job.formats.of(k));
        sink.add(source, name);
    }
}

}  // namespace zolvane::planning
