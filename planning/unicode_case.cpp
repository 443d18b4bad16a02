#include "planning/unicode_case.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

namespace zolvane::planning {

std::u32string case_key(char32_t c)
{
    if (c < 0x80) {
        // ASCII needs no tables; 'k' and 's' still meet the Kelvin sign and
        // the long s through the non-ASCII side.
        return std::u32string(1, (c >= 'a' && c <= 'z') ? c - 32 : c);
    }
    if (c >= 0xD800 && c <= 0xDFFF) return std::u32string(1, c);

    const auto lower = static_cast<UChar32>(u_tolower(static_cast<UChar32>(c)));
    UChar src[2];
    int32_t src_len = 0;
    UBool error = false;
    U16_APPEND(src, src_len, 2, lower, error);
    UChar dst[8];
    UErrorCode status = U_ZERO_ERROR;
    // Root locale: the result must not depend on the user's language.
    const int32_t dst_len = u_strToUpper(dst, 8, src, src_len, "", &status);
    if (error || U_FAILURE(status)) return std::u32string(1, c);

    std::u32string key;
    for (int32_t i = 0; i < dst_len;) {
        UChar32 cp;
        U16_NEXT(dst, i, dst_len, cp);
        key += static_cast<char32_t>(cp);
    }
    return key;
}

char32_t simple_lower(char32_t c) noexcept
{
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}

}  // namespace zolvane::planning
