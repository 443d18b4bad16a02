#pragma once

#include <array>
#include <string_view>

namespace zolvane {

// A drop-down entry: the window's language-neutral key, the planner's value
// and the catalogue key of the displayed text.
struct KeyEntry {
    std::string_view key;
    std::string_view value;  // UTF-8
    std::string_view catalogue_key;
};

inline constexpr std::array<KeyEntry, 5> mode_entries{{
    {"replace_all", "完全替换", "mode_replace_all"},
    {"prefix", "前面追加", "mode_prefix"},
    {"suffix", "后面追加", "mode_suffix"},
    {"partial", "部分替换", "mode_partial"},
    {"date", "拍摄日期", "mode_date"},
}};

// The order of the listing, and so of the numbers, keywords and formats.
// The planner takes it as a ListingOrder, not as a text.
inline constexpr std::array<KeyEntry, 4> order_entries{{
    {"name", "", "order_name"},
    {"natural", "", "order_natural"},
    {"modified", "", "order_modified"},
    {"taken", "", "order_taken"},
}};

// The date formats offered at hand; any other may be typed.
inline constexpr std::array<std::string_view, 4> date_format_presets{{
    "yyyy-MM-dd HH.mm.ss",
    "yyyyMMdd_HHmmss",
    "yyyy-MM-dd",
    "yyyy年MM月dd日 HH.mm.ss",
}};

inline constexpr std::array<KeyEntry, 4> scope_entries{{
    {"all", "全部", "scope_all"},
    {"prefix", "前面", "scope_prefix"},
    {"middle", "中间", "scope_middle"},
    {"suffix", "后面", "scope_suffix"},
}};

}  // namespace zolvane
