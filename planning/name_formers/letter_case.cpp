#include <string>

#include "base/case_mapping.h"
#include "planning/mode_table.h"
#include "planning/name_parts.h"

namespace zolvane::planning {
namespace {

base::LetterCase _of(NameCase name_case) noexcept
{
    switch (name_case) {
    case NameCase::lower: return base::LetterCase::lower;
    case NameCase::upper: return base::LetterCase::upper;
    case NameCase::title: return base::LetterCase::title;
    case NameCase::sentence: return base::LetterCase::sentence;
    }
    return base::LetterCase::lower;
}

}  // namespace

// The stem and the extension each in the chosen case; the new name is not
// used. The extension is mapped on its own, so a title case never reaches
// past the dot.
void form_letter_case(const NameJob& job, NameSink& sink)
{
    const base::LetterCase stem_case = _of(job.settings.name_case);
    const ExtensionCase extension_case = job.settings.extension_case;
    std::string name;
    for (std::size_t k = 0; k < job.files.size(); ++k) {
        const std::string_view source = job.files.name(k);
        const auto [stem, extension] = split_stem_ext_bytes(source);
        name.clear();
        base::append_in_case(name, stem, stem_case);
        switch (extension_case) {
        case ExtensionCase::keep: name.append(extension); break;
        case ExtensionCase::lower: base::append_in_case(name, extension, base::LetterCase::lower); break;
        case ExtensionCase::upper: base::append_in_case(name, extension, base::LetterCase::upper); break;
        }
        name.append(job.formats.of(k));
        sink.add(source, name);
    }
}

}  // namespace zolvane::planning
