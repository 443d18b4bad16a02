#pragma once

#include <array>
#include <cstddef>

#include <QComboBox>
#include <QString>

#include "window/catalogue.h"
#include "window/mode_keys.h"
#include "window/path_text.h"

namespace zolvane {

// The key of the entry whose text in `lang` is `shown`. Each drop-down maps
// only its own entries, so the English "Prefix" of both lists never meets.
template <typename Value, std::size_t N>
[[nodiscard]] QString key_of_shown(const std::array<KeyEntry<Value>, N>& entries, const QString& shown,
                                   const QString& lang, const QString& fallback)
{
    for (const KeyEntry<Value>& entry : entries) {
        if (_t(lang, entry.catalogue_key) == shown) {
            return utf8_text(entry.key);
        }
    }
    return fallback;
}

// Gives each entry of `combo` its text in `lang`, and returns the text of
// the entry whose key is `key` (the first entry's for an unknown key).
template <typename Value, std::size_t N>
QString label_entries(QComboBox* combo, const std::array<KeyEntry<Value>, N>& entries, const QString& key,
                      const QString& lang)
{
    QString shown = _t(lang, entries.front().catalogue_key);
    for (std::size_t i = 0; i < N; ++i) {
        const QString text = _t(lang, entries[i].catalogue_key);
        combo->setItemText(static_cast<int>(i), text);
        if (utf8_text(entries[i].key) == key) {
            shown = text;
        }
    }
    return shown;
}

}  // namespace zolvane
