#include "window/catalogue.h"

#include "window/path_text.h"

namespace zolvane {

faces::Language language_of(const QString& lang)
{
    return lang == lang_chinese ? faces::Language::chinese : faces::Language::english;
}

QString _t(const QString& lang, std::string_view key, std::initializer_list<Placeholder> values)
{
    const std::string_view text = faces::catalogue_text(language_of(lang), key);
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    // The values are the window's own texts already: put in as they are.
    faces::fill_placeholders(
        text, values, [&out](std::string_view piece) { out += utf8_text(piece); },
        [&out](const Placeholder& value) { out += value.second; });
    return out;
}

}  // namespace zolvane
