/*
 * Table tests for the planner's text helpers: case-insensitive replacement, replacement limited to
 * a window of the stem, and parsing of comma lists into keywords and formats. Each case is written
 * in UTF-32 and compared after encoding to UTF-8, so failures print readably.
 */
#include "planning/transforms.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace zolvane::planning {
namespace {

std::string utf8(std::u32string_view text) { return base::encode_text(text); }

TEST(Transforms, CaseInsensitiveMatchFollowsSimpleLowerAndFullUpper)
{
    // Matching pairs single code points. The Kelvin sign, long s, final sigma, fullwidth letters
    // and every dotted or dotless i match their case partners, and ß matches only capital ẞ. ß
    // against SS, or the ﬁ ligature against FI, never matches. The replacement goes in literally
    // and is not searched again: $1 and \0 stay as written, aA with a to aa gives aaaa, and an
    // empty old text changes nothing.
    struct Case {
        std::u32string text, old_text, new_text, result;
    } cases[] = {
        {U"Photo_photo", U"PHOTO", U"img", U"img_img"},
        {U"FİLE_1", U"file", U"doc", U"doc_1"},
        {U"ſun", U"S", U"x", U"xun"},
        {U"Sun", U"ſ", U"x", U"xun"},
        {U"λόγος", U"Σ", U"_", U"λόγο_"},
        {U"\u212Aelvin", U"k", U"K", U"Kelvin"},
        {U"IiİıX", U"i", U"-", U"----X"},
        {U"IiİıX", U"ı", U"-", U"----X"},
        {U"IiİıX", U"İ", U"-", U"----X"},
        {U"straße", U"SS", U"x", U"straße"},
        {U"STRASSE", U"ß", U"x", U"STRASSE"},
        {U"ẞ", U"ß", U"x", U"x"},
        {U"ﬁle", U"FI", U"x", U"ﬁle"},
        {U"ＡＢ", U"ａｂ", U"x", U"x"},
        {U"1+1", U"+", U"-", U"1-1"},
        {U"aaa", U"aa", U"b", U"ba"},
        {U"aXbxc", U"x", U"", U"abc"},
        {U"abc", U"", U"x", U"abc"},
        {U"ab", U"b", U"$1\\0", U"a$1\\0"},
        {U"aA", U"a", U"aa", U"aaaa"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.text) + " / " + utf8(c.old_text));
        EXPECT_EQ(utf8(_apply_case_insensitive_replace(c.text, c.old_text, c.new_text)), utf8(c.result));
    }
}

TEST(Transforms, ReplacesOnlyInsideTheScopeWindow)
{
    const auto whole = std::optional<std::int64_t>();
    // count is the window in code points. first and last take that many from either end, and
    // middle takes a centred window; a match must lie wholly inside it. With abcdefg and 2, the
    // middle window is cd, so cd is replaced but de is not. Zero, none, a negative count or scope
    // all cover the whole stem, as does a count longer than the stem, even the largest int64.
    struct Case {
        std::u32string stem, old_text, new_text;
        bool case_sensitive;
        Scope scope;
        std::optional<std::int64_t> count;
        std::u32string result;
    } cases[] = {
        {U"abcabc", U"abc", U"X", true, Scope::first, 4, U"Xabc"},
        {U"abcabc", U"abc", U"X", true, Scope::last, 4, U"abcX"},
        {U"abcabc", U"abc", U"X", true, Scope::middle, 4, U"abcabc"},
        {U"abcdefg", U"cd", U"++", true, Scope::middle, 2, U"ab++efg"},
        {U"abcdefg", U"de", U"++", true, Scope::middle, 2, U"abcdefg"},
        {U"abcdef", U"cd", U"+", true, Scope::middle, 2, U"ab+ef"},
        {U"abcdef", U"b", U"+", true, Scope::middle, 5, U"a+cdef"},  // middle, window 'abcde'
        {U"IMG_001", U"img", U"pic", false, Scope::first, 3, U"pic_001"},
        {U"IMG_001", U"img", U"pic", true, Scope::first, 3, U"IMG_001"},
        {U"abc", U"a", U"x", true, Scope::last, 10, U"xbc"},
        {U"aba", U"a", U"x", true, Scope::first, 0, U"xbx"},
        {U"aba", U"a", U"x", true, Scope::first, whole, U"xbx"},
        {U"aba", U"a", U"x", true, Scope::last, -3, U"xbx"},
        {U"aba", U"a", U"x", true, Scope::all, 1, U"xbx"},
        {U"aXbXc", U"X", U"", true, Scope::all, whole, U"abc"},
        {U"a\\b", U"\\", U"\\1$0", true, Scope::all, whole, U"a\\1$0b"},
        {U"照片照片", U"照片", U"图", true, Scope::last, 2, U"照片图"},
        {U"ab", U"ab", U"x", true, Scope::first, std::numeric_limits<std::int64_t>::max(), U"x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.stem) + " / " + utf8(c.old_text) + " / scope " + std::to_string(static_cast<int>(c.scope)));
        EXPECT_EQ(utf8(_replace_in_scope(c.stem, c.old_text, c.new_text, c.case_sensitive, c.scope, c.count)),
                  utf8(c.result));
    }
}

TEST(Transforms, ReadsKeywordAndFormatLists)
{
    using List = std::optional<std::vector<std::u32string>>;
    // Only the ASCII comma separates items, blank items are skipped, and a trailing comma leaves
    // no list, so a, gives the single keyword a. Formats lose their leading dots, so ..gif becomes
    // gif and ... becomes empty. .,. yields keywords but no format list, because both items end up
    // empty.
    struct Case {
        std::u32string raw;
        List keywords;
        std::u32string single_keyword;
        List formats;
        std::u32string single_format;
    } cases[] = {
        {U"a, b ,c", List({U"a", U"b", U"c"}), U"a, b ,c", List({U"a", U"b", U"c"}), U"a, b ,c"},
        {U"a, ,b", List({U"a", U"b"}), U"a, ,b", List({U"a", U"b"}), U"a, ,b"},
        {U"a,", {}, U"a", {}, U"a"},
        {U" a , ", {}, U"a", {}, U"a"},
        {U",,", {}, U",,", {}, U",,"},
        {U"a，b", {}, U"a，b", {}, U"a，b"},
        {U"\u3000x\u3000", {}, U"x", {}, U"x"},
        {U".jpg, png ,..gif", List({U".jpg", U"png", U"..gif"}), U".jpg, png ,..gif", List({U"jpg", U"png", U"gif"}),
         U"jpg, png ,..gif"},
        {U".png,", {}, U".png", {}, U"png"},
        {U"...", {}, U"...", {}, U""},
        {U".tar.gz", {}, U".tar.gz", {}, U"tar.gz"},
        {U". png", {}, U". png", {}, U" png"},
        {U".,.", List({U".", U"."}), U".,.", {}, U",."},
        {U"..,jpg", List({U"..", U"jpg"}), U"..,jpg", {}, U"jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.raw));
        EXPECT_EQ(_parse_keyword_list(c.raw), c.keywords);
        EXPECT_EQ(utf8(_normalize_single_keyword(c.raw)), utf8(c.single_keyword));
        EXPECT_EQ(_parse_format_list(c.raw), c.formats);
        EXPECT_EQ(utf8(_normalize_single_format(c.raw)), utf8(c.single_format));
    }
}

}  // namespace
}  // namespace zolvane::planning
