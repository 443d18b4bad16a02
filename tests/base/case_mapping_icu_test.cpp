#include "base/case_mapping.h"

#include <string>

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <gtest/gtest.h>

namespace zolvane::base {
namespace {

enum class Icu { lower, upper, title };

// One code point's full mapping in ICU's root locale, which has no
// language-specific rules: what the generated mapping table must reproduce.
std::u32string icu_mapped(UChar32 c, Icu kind)
{
    UChar src[2];
    int32_t src_len = 0;
    UBool error = false;
    U16_APPEND(src, src_len, 2, c, error);
    UChar dst[8];
    UErrorCode status = U_ZERO_ERROR;
    int32_t dst_len = 0;
    switch (kind) {
    case Icu::lower: dst_len = u_strToLower(dst, 8, src, src_len, "", &status); break;
    case Icu::upper: dst_len = u_strToUpper(dst, 8, src, src_len, "", &status); break;
    case Icu::title: dst_len = u_strToTitle(dst, 8, src, src_len, nullptr, "", &status); break;
    }
    std::u32string out;
    if (error || U_FAILURE(status)) return U"\uFFFD";
    for (int32_t i = 0; i < dst_len;) {
        UChar32 cp;
        U16_NEXT(dst, i, dst_len, cp);
        out += static_cast<char32_t>(cp);
    }
    return out;
}

TEST(CaseMappingIcu, FullMappingsEqualIcuForEveryCodePoint)
{
    int differences = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // Surrogates cannot go through ICU's UTF-16 strings; they have no case.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::u32string one(1, c);
        const struct {
            const char* what;
            std::u32string ours;
            Icu kind;
        } checks[] = {{"lower", lower_case(one), Icu::lower},
                      {"upper", upper_case(one), Icu::upper},
                      {"title", sentence_case(one), Icu::title}};
        // A letter or a digit alone is a word of its own: ICU's title case of
        // it is its title mapping, as is the sentence case of it here. Which
        // other characters start a word is each side's own rule.
        const bool word = (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
        for (const auto& check : checks) {
            if (check.kind == Icu::title && !word) continue;
            if (check.ours != icu_mapped(static_cast<UChar32>(c), check.kind) && ++differences <= 10) {
                ADD_FAILURE() << std::hex << check.what << "(U+" << static_cast<unsigned>(c) << ") differs from ICU";
            }
        }
    }
    EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace zolvane::base
