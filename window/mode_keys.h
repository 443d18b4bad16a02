#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "planning/listing.h"
#include "planning/rename_settings.h"

namespace zolvane {

// A drop-down entry: the window's language-neutral key, the setting it
// stands for and the catalogue key of the displayed text.
template <typename Value>
struct KeyEntry {
    std::string_view key;
    Value value;
    std::string_view catalogue_key;
};

inline constexpr std::array<KeyEntry<Mode>, 5> mode_entries{{
    {"replace_all", Mode::replace_all, "mode_replace_all"},
    {"prefix", Mode::prefix, "mode_prefix"},
    {"suffix", Mode::suffix, "mode_suffix"},
    {"partial", Mode::partial, "mode_partial"},
    {"date", Mode::date, "mode_date"},
}};

// The order of the listing, and so of the numbers, keywords and formats.
inline constexpr std::array<KeyEntry<planning::ListingOrder>, 4> order_entries{{
    {"name", planning::ListingOrder::name, "order_name"},
    {"natural", planning::ListingOrder::natural, "order_natural"},
    {"modified", planning::ListingOrder::modified, "order_modified"},
    {"taken", planning::ListingOrder::taken, "order_taken"},
}};

// The date formats offered at hand; any other may be typed.
inline constexpr std::array<std::string_view, 4> date_format_presets{{
    "yyyy-MM-dd HH.mm.ss",
    "yyyyMMdd_HHmmss",
    "yyyy-MM-dd",
    "yyyy年MM月dd日 HH.mm.ss",
}};

inline constexpr std::array<KeyEntry<Scope>, 4> scope_entries{{
    {"all", Scope::all, "scope_all"},
    {"prefix", Scope::first, "scope_prefix"},
    {"middle", Scope::middle, "scope_middle"},
    {"suffix", Scope::last, "scope_suffix"},
}};

// The setting of the entry whose key is `key`; absent for a key of no entry.
template <typename Value, std::size_t N>
[[nodiscard]] constexpr std::optional<Value> value_of_key(const std::array<KeyEntry<Value>, N>& entries,
                                                          std::string_view key)
{
    for (const KeyEntry<Value>& entry : entries) {
        if (entry.key == key) {
            return entry.value;
        }
    }
    return std::nullopt;
}

// Settings holding the drop-downs' choices, by their keys; the rest as
// RenameSettings gives it. A scope key of no entry is the middle and an order
// key of no entry the name order, as the planner has always taken them; a
// mode key of no entry throws PlanError "unknown_mode". Keys come from the
// tables above, so neither happens from the window's own drop-downs.
[[nodiscard]] RenameSettings keyed_settings(std::string_view mode_key, std::string_view scope_key,
                                            std::string_view order_key);

}  // namespace zolvane
