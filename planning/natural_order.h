#pragma once

#include <compare>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "planning/name_rule.h"

namespace zolvane::planning {

// Names compared as people count, the same on every platform: no locale, no
// system call. Names are UTF-8 bytes; bytes that are not UTF-8 are read as
// decode_text reads them.
//
// A name is read as runs of digits and runs of other characters. Digits are
// ASCII '0'-'9' and the fullwidth U+FF10..U+FF19 that Chinese input methods
// type, each worth its value, mixed freely within a run.
// - Two digit runs compare by value, however long: fewer digits after the
//   leading zeros first, then digit by digit.
// - A digit run comes before a text run, and a name that ends before the
//   other, all else equal so far, comes first.
// - Text compares code point by code point after simple_lower, the one-to-one
//   lower-case mapping that the Windows name rule uses: 'A' equals 'a', while
//   'ß' stays apart from "ss" and 'ſ' from 's', as they do there.
// Names equal by these rules are ordered by the leading zeros of their digit
// runs, run by run, the first difference deciding and fewer first ('a1'
// before 'a01'); then by the listing's name order under `rule`. Only equal
// names compare equal.
[[nodiscard]] std::strong_ordering natural_compare(std::string_view a, std::string_view b, NameRule rule) noexcept;

// The listing's name order: code point by code point, after simple_lower
// under the lower-cased rule, the exact code points deciding a tie.
[[nodiscard]] std::strong_ordering name_compare(std::string_view a, std::string_view b, NameRule rule) noexcept;

// The order of `names` under natural_compare: result[k] is the index in
// `names` of the k-th. Each name's key is made once, so the sort compares
// bytes rather than reading runs and case at every comparison; only names
// whose keys tie are compared by name.
[[nodiscard]] std::vector<std::size_t> natural_positions(std::span<const std::string_view> names, NameRule rule);

}  // namespace zolvane::planning
