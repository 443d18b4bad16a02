#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>

#include <QString>

#include "faces/catalogue.h"

namespace zolvane {

using faces::catalogue_entries;
using faces::CatalogueEntry;

// The two language names, which are also the language drop-down's entries.
inline const QString lang_english = QStringLiteral("English");
inline const QString lang_chinese = QStringLiteral("中文");

// The catalogue's language for a name of the drop-down; any other name reads
// the English table.
[[nodiscard]] faces::Language language_of(const QString& lang);

// A placeholder name without its braces, and the value put in its place.
using Placeholder = std::pair<std::string_view, QString>;

// The text of `key` in `lang`, with each "{name}" that has a value replaced in
// a single pass, so braces inside a value come out as typed. A language that is
// not in the catalogue reads the English table; an unknown key returns itself.
[[nodiscard]] QString _t(const QString& lang, std::string_view key, std::initializer_list<Placeholder> values = {});

}  // namespace zolvane
