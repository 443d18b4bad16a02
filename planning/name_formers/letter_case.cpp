#include <string>

#include "base/case_mapping.h"
#include "base/text.h"
#include "planning/mode_table.h"
#include "planning/name_parts.h"

namespace zolvane::planning {
namespace {

std::u32string _stem_in_case(std::u32string_view stem, NameCase name_case)
{
    switch (name_case) {
    case NameCase::lower: return base::lower_case(stem);
    case NameCase::upper: return base::upper_case(stem);
    case NameCase::title: return base::title_case(stem);
    case NameCase::sentence: return base::sentence_case(stem);
    }
    return std::u32string(stem);
}

}  // namespace

// The stem and the extension each in the chosen case; the new name is not
// used. The extension is mapped on its own, so a title case never reaches
// past the dot.
void form_letter_case(const NameJob& job, NameSink& sink)
{
    const NameCase name_case = job.settings.name_case;
    const ExtensionCase extension_case = job.settings.extension_case;
    std::string name;
    for (std::size_t k = 0; k < job.files.size(); ++k) {
        const std::string_view source = job.files.name(k);
        const auto [stem, extension] = split_stem_ext_bytes(source);
        name = base::encode_text(_stem_in_case(base::decode_text(stem), name_case));
        switch (extension_case) {
        case ExtensionCase::keep: name.append(extension); break;
        case ExtensionCase::lower:
            name.append(base::encode_text(base::lower_case(base::decode_text(extension))));
            break;
        case ExtensionCase::upper:
            name.append(base::encode_text(base::upper_case(base::decode_text(extension))));
            break;
        }
        name.append(job.formats.of(k));
        sink.add(source, name);
    }
}

}  // namespace zolvane::planning
