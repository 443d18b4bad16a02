#include "base/unicode_case.h"

#include <string>

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <gtest/gtest.h>

namespace zolvane::base {
namespace {

// The full upper case of one code point in ICU's root locale: what the
// generated table must reproduce.
std::u32string icu_upper(UChar32 c)
{
    UChar src[2];
    int32_t src_len = 0;
    UBool error = false;
    U16_APPEND(src, src_len, 2, c, error);
    UChar dst[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t dst_len = u_strToUpper(dst, 8, src, src_len, "", &status);
    std::u32string out;
    if (error || U_FAILURE(status)) {
        out += U'\xFFFD';
        return out;
    }
    for (int32_t i = 0; i < dst_len;) {
        UChar32 cp;
        U16_NEXT(dst, i, dst_len, cp);
        out += static_cast<char32_t>(cp);
    }
    return out;
}

TEST(UnicodeCaseIcu, TableEqualsIcuForEveryCodePoint)
{
    // The table and this ICU must speak the same Unicode version, or the
    // comparison would flag every letter added in between.
    UVersionInfo version;
    u_getUnicodeVersion(version);
    char text[U_MAX_VERSION_STRING_LENGTH];
    u_versionToString(version, text);
    ASSERT_STREQ(text, "15.0") << "ICU speaks another Unicode version than the table";

    int lower_differences = 0;
    int key_differences = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const auto lower = static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
        if (simple_lower(c) != lower && ++lower_differences <= 10) {
            ADD_FAILURE() << std::hex << "simple_lower(U+" << static_cast<unsigned>(c) << ") = U+"
                          << static_cast<unsigned>(simple_lower(c)) << ", ICU: U+" << static_cast<unsigned>(lower);
        }
        // Surrogates cannot go through ICU's UTF-16 strings; they have no case.
        const std::u32string key =
            (c >= 0xD800 && c <= 0xDFFF) ? std::u32string(1, c) : icu_upper(static_cast<UChar32>(lower));
        if (case_key(c) != key && ++key_differences <= 10) {
            ADD_FAILURE() << std::hex << "case_key(U+" << static_cast<unsigned>(c) << ") differs from ICU";
        }
    }
    EXPECT_EQ(lower_differences, 0);
    EXPECT_EQ(key_differences, 0);
}

}  // namespace
}  // namespace zolvane::base
