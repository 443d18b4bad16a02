#include "base/unicode_case.h"

#include <gtest/gtest.h>

namespace zolvane::base {
namespace {

// Known answers that must hold on every platform, including those where no
// case library is at hand to compare the whole table with.
TEST(UnicodeCase, KnownMappings)
{
    struct Row {
        char32_t c;
        char32_t lower;
        std::u32string key;
    } rows[] = {
        {U'A', U'a', U"A"},
        {U'\u017F', U'\u017F', U"S"},       // long s
        {U'\u03C2', U'\u03C2', U"\u03A3"},  // final sigma
        {U'\u212A', U'k', U"K"},            // Kelvin sign
        {U'\u0130', U'i', U"I"},            // capital I with dot above
        {U'\u0131', U'\u0131', U"I"},       // dotless i
        {U'\u00DF', U'\u00DF', U"SS"},      // sharp s: its key is two letters
        {U'\u1E9E', U'\u00DF', U"SS"},      // capital sharp s
        {U'\u0390', U'\u0390', U"\u0399\u0308\u0301"},
        {U'\u1F88', U'\u1F80', U"\u1F08\u0399"},        // no simple upper case of its own kind
        {U'\U00010400', U'\U00010428', U"\U00010400"},  // Deseret, astral
        {U'\U0001E900', U'\U0001E922', U"\U0001E900"},  // Adlam, the last cased block
        {U'\u4E2D', U'\u4E2D', U"\u4E2D"},
        {0xD800, 0xD800, std::u32string(1, 0xD800)},  // a lone surrogate
        {0x110000, 0x110000, std::u32string(1, 0x110000)},
        {0xFFFFFFFF, 0xFFFFFFFF, std::u32string(1, 0xFFFFFFFF)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << std::hex << "U+" << static_cast<unsigned>(row.c));
        EXPECT_EQ(simple_lower(row.c), row.lower);
        EXPECT_EQ(case_key(row.c), row.key);
    }
}

}  // namespace
}  // namespace zolvane::base
