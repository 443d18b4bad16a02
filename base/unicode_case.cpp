#include "base/unicode_case.h"

#include "base/unicode_case_table.h"

namespace zolvane::base {
namespace {

// Generated from the Unicode Character Database (scripts/gen_unicode_case.py),
// so the planner needs no case library on any platform and compares names the
// same way everywhere.
const case_table::Record& record_of(char32_t c) noexcept
{
    using namespace case_table;
    if (c >= table_end) return records[0];
    const unsigned block = stage1[c >> block_bits];
    return records[stage2[(block << block_bits) | (c & ((1U << block_bits) - 1))]];
}

}  // namespace

std::u32string case_key(char32_t c)
{
    if (c < 0x80) {
        // ASCII needs no tables; 'k' and 's' still meet the Kelvin sign and
        // the long s through the non-ASCII side.
        return std::u32string(1, (c >= 'a' && c <= 'z') ? c - 32 : c);
    }
    const case_table::Record& record = record_of(c);
    if (record.sequence == 0) return std::u32string(1, static_cast<char32_t>(c + record.key_delta));
    const case_table::Sequence& key = case_table::sequences[record.sequence];
    return std::u32string(key.code_points, key.size);
}

char32_t simple_lower(char32_t c) noexcept
{
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return static_cast<char32_t>(c + record_of(c).lower_delta);
}

}  // namespace zolvane::base
