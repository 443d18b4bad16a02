/*
 * Checks how shown_name turns a native file name into UTF-8 for the window, and how elided_middle
 * shortens long text around an ellipsis. On POSIX each byte that is not valid UTF-8 becomes one
 * U+FFFD and a leading byte order mark is dropped. On Windows each lone surrogate becomes one
 * U+FFFD and a leading byte order mark is kept. Elision counts UTF-16 units and never splits a
 * surrogate pair.
 */
#include "faces/shown_text.h"

#include <string>

#include <gtest/gtest.h>

namespace zolvane::faces {
namespace {

#ifndef _WIN32
TEST(ShownText, EachByteThatIsNotUtf8ShowsAsOneReplacementCharacter)
{
    // As a name decoded by itself reads in the window.
    struct Case {
        std::string name;
        std::string shown;
    };
    // Replacement is per byte, not per bad sequence: the overlong "\xC0\x80" gives two U+FFFD and
    // the surrogate form three. The mark is removed before decoding, so a mark followed by 0xFF
    // shows as a single U+FFFD.
    const Case cases[] = {
        {"a.jpg", "a.jpg"},
        {"中文.txt", "中文.txt"},
        {"caf\xe9.txt", "caf\uFFFD.txt"},
        {"\xE4\xB8", "\uFFFD\uFFFD"},  // cut short
        {"x\xFF\xFEy", "x\uFFFD\uFFFDy"},
        {"\xC0\x80", "\uFFFD\uFFFD"},                      // overlong
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // a surrogate's form
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\xEF\xBB\xBF"
         "bom.txt",
         "bom.txt"},  // a byte order mark in front goes
        {"in\xEF\xBB\xBF"
         "side",
         "in\xEF\xBB\xBF"
         "side"},  // one inside stays
        {"\xEF\xBB\xBF"
         "\xFF",
         "\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown_name(RenamePlan::native_view(c.name)), c.shown);
        // Joined under a folder, the same name must show the same way, so only the last path
        // component is shown.
        EXPECT_EQ(shown_name(std::filesystem::path("/some/folder") / c.name), c.shown);
    }
}
#endif

#ifdef _WIN32
TEST(ShownText, EachLoneSurrogateShowsAsOneReplacementCharacter)
{
    struct Case {
        std::wstring name;
        std::string shown;
    };
    const Case cases[] = {
        {L"a.jpg", "a.jpg"},
        {L"\x4E2D\x6587.txt", "中文.txt"},
        {L"\xD83D\xDE00.png", "\U0001F600.png"},
        {L"a\xD800"
         L"b",
         "a\uFFFD"
         "b"},
        {L"\xDC00\xD800", "\uFFFD\uFFFD"},
        {L"x\xD83D", "x\uFFFD"},
        {L"\xFEFF"
         L"bom",
         "\uFEFF"
         "bom"},  // kept, as the window shows a UTF-16 name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(shown_name(RenamePlan::native_view(c.name)), c.shown);
    }
}
#endif

TEST(ShownText, ElidesPastTheLimitKeepingWholeCharacters)
{
    const std::string a(512, 'a');
    const std::string e = "\u2026";
    // Counts as two units toward the limit but is emitted whole or not at all.
    const std::string pair = "\U0001F600";  // two UTF-16 units
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    };
    // The head gets 256 units and the tail 255 around the ellipsis: 513 'a'-and-'b' units give 256
    // 'a', ellipsis, 254 'a', 'b'. With 255 'a' before a pair, the pair would make the head 257,
    // so it is left out and the head stays at 255; likewise a pair that would make the tail 256 is
    // left out, leaving 254 'b'.
    const Case cases[] = {
        {"at the limit", a, a},
        {"one past", a + "b", std::string(256, 'a') + e + std::string(254, 'a') + "b"},
        {"Chinese counts one each", "中" + std::string(512, 'x'),
         "中" + std::string(255, 'x') + e + std::string(255, 'x')},
        {"a pair across the head's end is left out", std::string(255, 'a') + pair + std::string(300, 'b'),
         std::string(255, 'a') + e + std::string(255, 'b')},
        {"a pair across the tail's start is left out", std::string(300, 'a') + pair + std::string(254, 'b'),
         std::string(256, 'a') + e + std::string(254, 'b')},
        {"pairs that fit are kept", std::string(254, 'a') + pair + std::string(300, 'b') + pair + std::string(253, 'c'),
         std::string(254, 'a') + pair + e + pair + std::string(253, 'c')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(elided_middle(c.text), c.shown);
    }
}

}  // namespace
}  // namespace zolvane::faces
