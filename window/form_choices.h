#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include <QComboBox>
#include <QString>
#include <QVariant>

#include "planning/date_format.h"
#include "planning/listing.h"
#include "planning/mode_table.h"
#include "planning/rename_settings.h"
#include "window/catalogue.h"
#include "window/form_widgets.h"

namespace zolvane {

// A drop-down entry: the setting it stands for and the catalogue key of its
// text. The modes' entries are the rows of the mode table.
template <typename Value>
struct ChoiceEntry {
    Value value;
    std::string_view catalogue_key;
};

// The order of the listing, and so of the numbers, keywords and formats.
inline constexpr std::array<ChoiceEntry<planning::ListingOrder>, 4> order_entries{{
    {planning::ListingOrder::name, "order_name"},
    {planning::ListingOrder::natural, "order_natural"},
    {planning::ListingOrder::modified, "order_modified"},
    {planning::ListingOrder::taken, "order_taken"},
}};

// The case mode's choices for the stem and for the extension.
inline constexpr std::array<ChoiceEntry<NameCase>, 4> name_case_entries{{
    {NameCase::lower, "case_lower"},
    {NameCase::upper, "case_upper"},
    {NameCase::title, "case_title"},
    {NameCase::sentence, "case_sentence"},
}};
inline constexpr std::array<ChoiceEntry<ExtensionCase>, 3> extension_case_entries{{
    {ExtensionCase::keep, "ext_case_keep"},
    {ExtensionCase::lower, "ext_case_lower"},
    {ExtensionCase::upper, "ext_case_upper"},
}};

inline constexpr std::array<ChoiceEntry<Scope>, 4> scope_entries{{
    {Scope::all, "scope_all"},
    {Scope::first, "scope_prefix"},
    {Scope::middle, "scope_middle"},
    {Scope::last, "scope_suffix"},
}};

// The date formats offered at hand, the one the window starts with first;
// any other may be typed.
inline constexpr std::array<std::string_view, 4> date_format_presets{{
    planning::default_date_format,
    "yyyyMMdd_HHmmss",
    "yyyy-MM-dd",
    "yyyy年MM月dd日 HH.mm.ss",
}};

template <typename Value>
[[nodiscard]] constexpr Value choice_value(const ChoiceEntry<Value>& entry) noexcept
{
    return entry.value;
}
[[nodiscard]] constexpr Mode choice_value(const planning::ModeRow& row) noexcept { return row.mode; }

// A drop-down of a fixed width whose entries hold their settings as data;
// their texts come with label_choices, in the window's language.
template <typename Entries>
QComboBox* choice_combo(QWidget* parent, const char* name, int chars, const Entries& entries)
{
    QComboBox* combo = fixed_combo(parent, name, chars, static_cast<int>(std::size(entries)));
    for (std::size_t i = 0; i < std::size(entries); ++i) {
        combo->setItemData(static_cast<int>(i), QVariant::fromValue(choice_value(entries[i])));
    }
    return combo;
}

// Gives each entry its text in `lang`; the entry chosen stays chosen.
template <typename Entries>
void label_choices(QComboBox* combo, const Entries& entries, const QString& lang)
{
    for (std::size_t i = 0; i < std::size(entries); ++i) {
        combo->setItemText(static_cast<int>(i), _t(lang, entries[i].catalogue_key));
    }
}

// The setting of the entry chosen.
template <typename Value>
[[nodiscard]] Value chosen(const QComboBox* combo)
{
    return combo->currentData().value<Value>();
}

}  // namespace zolvane
