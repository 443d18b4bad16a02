#include <string>

#include "base/text.h"
#include "planning/mode_table.h"
#include "planning/name_parts.h"
#include "planning/plan_error.h"
#include "planning/transforms.h"

namespace zolvane::planning {

namespace {

// As the literal text is replaced, only inside the scope.
void form_by_pattern(const NameJob& job, NamePattern& pattern, NameSink& sink)
{
    const RenameSettings& settings = job.settings;
    std::string name;
    for (std::size_t k = 0; k < job.files.size(); ++k) {
        const std::string_view source = job.files.name(k);
        const auto [stem, extension] = split_stem_ext_bytes(source);
        const std::u32string text = base::decode_text(stem);
        const auto [start, length] = _scope_span(text.size(), settings.scope, settings.scope_chars);
        std::u32string formed = text.substr(0, start);
        formed += pattern.replace(std::u32string_view(text).substr(start, length), source);
        formed += std::u32string_view(text).substr(start + length);
        name = base::encode_text(formed);
        name.append(extension).append(job.formats.of(k));
        sink.add(source, name);
    }
}

}  // namespace

// The old text replaced by the new name inside the scope of the stem; only
// this mode looks at a name's characters, so only it decodes the stem.
void form_partial(const NameJob& job, NameSink& sink)
{
    const RenameSettings& settings = job.settings;
    if (job.pattern) {
        form_by_pattern(job, *job.pattern, sink);
        return;
    }
    const std::u32string old_text = base::decode_text(settings.old_text);
    if (base::trim(old_text).empty()) throw PlanError(PlanFailure::missing_old_text);
    std::string name;
    for (std::size_t k = 0; k < job.files.size(); ++k) {
        const std::string_view source = job.files.name(k);
        const auto [stem, extension] = split_stem_ext_bytes(source);
        name = base::encode_text(_replace_in_scope(base::decode_text(stem), old_text, job.new_name,
                                                   settings.case_sensitive, settings.scope, settings.scope_chars));
        name.append(extension).append(job.formats.of(k));
        sink.add(source, name);
    }
}

}  // namespace zolvane::planning
