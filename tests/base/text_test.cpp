/*
 * Checks that decode_text turns UTF-8 into code points while each byte outside a valid sequence
 * becomes a code point of its own that encode_text turns back into that byte, and that trim strips
 * only a set of white-space code points from both ends of a text.
 */
#include "base/text.h"

#include <gtest/gtest.h>

namespace zolvane::base {
namespace {

TEST(Text, DecodesUtf8AndKeepsEveryOtherByte)
{
    struct Case {
        std::string bytes;
        std::u32string code_points;
    } cases[] = {
        {"photo.jpg", U"photo.jpg"},
        {"中.txt", U"中.txt"},
        {"\xF0\x9F\x93\xB7", U"\U0001F4F7"},
        {"a\xFF.txt", U"a\xDCFF.txt"},
        {"\xC0\xAF", U"\xDCC0\xDCAF"},                      // overlong '/'
        {"\xED\xB2\x80", U"\xDCED\xDCB2\xDC80"},            // an encoded surrogate is not UTF-8
        {"\xE4\xB8", U"\xDCE4\xDCB8"},                      // cut short
        {"\xF4\x90\x80\x80", U"\xDCF4\xDC90\xDC80\xDC80"},  // past U+10FFFF
    };
    // Both directions run on each case; for example the byte 0xFF decodes to U+DCFF and encodes
    // back to 0xFF, so any byte string survives the round trip.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(decode_text(c.bytes), c.code_points);
        EXPECT_EQ(encode_text(c.code_points), c.bytes);
    }
}

TEST(Text, TrimsTheWhiteSpaceSetOnly)
{
    struct Case {
        std::u32string text;
        std::u32string trimmed;
    } cases[] = {
        {U"  a b  ", U"a b"},
        {U"\u3000\u3000", U""},
        {U"\t\n\v\f\r\x1C\x1D\x1E\x1Fx\x85\xA0\u1680\u2000\u200A\u2028\u2029\u202F\u205F", U"x"},
        {U"\u200Bx\uFEFF", U"\u200Bx\uFEFF"},
        {U"\u3000a\u3000", U"a"},
    };
    // One row keeps U+200B and U+FEFF at its ends, so trim must not treat every invisible
    // character as space.
    for (const auto& c : cases) {
        SCOPED_TRACE(encode_text(c.text));
        EXPECT_EQ(trim(c.text), c.trimmed);
    }
}

}  // namespace
}  // namespace zolvane::base
