#include "base/case_mapping.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace zolvane::base {
namespace {

// Known answers that hold on every platform and in every locale.
TEST(CaseMapping, EachChoice)
{
    struct Row {
        const char* text;
        const char* lower;
        const char* upper;
        const char* title;
        const char* sentence;
    } rows[] = {
        {"DSC_0412", "dsc_0412", "DSC_0412", "Dsc_0412", "Dsc_0412"},
        {"hello WORLD-again", "hello world-again", "HELLO WORLD-AGAIN", "Hello World-Again", "Hello world-again"},
        {"straße", "straße", "STRASSE", "Straße", "Straße"},
        {"ßig", "ßig", "SSIG", "Ssig", "Ssig"},
        // A capital sigma ends a word as 'ς', else 'σ'.
        {"ΟΔΥΣΣΕΥΣ", "οδυσσευς", "ΟΔΥΣΣΕΥΣ", "Οδυσσευς", "Οδυσσευς"},
        {"ΣΑΣ ΣΑΣ.", "σας σας.", "ΣΑΣ ΣΑΣ.", "Σας Σας.", "Σας σας."},
        {"Σ", "σ", "Σ", "Σ", "Σ"},
        // Turkish letters keep the language-neutral mappings.
        {"İstanbul", "i\u0307stanbul", "İSTANBUL", "İstanbul", "İstanbul"},
        {"ıi", "ıi", "II", "Ii", "Ii"},
        // Digits are part of a word; an apostrophe inside a word is too.
        {"2nd take don't", "2nd take don't", "2ND TAKE DON'T", "2nd Take Don't", "2nd take don't"},
        {"'quoted' rock'n'roll", "'quoted' rock'n'roll", "'QUOTED' ROCK'N'ROLL", "'Quoted' Rock'n'roll",
         "'Quoted' rock'n'roll"},
        {"ǆemal", "ǆemal", "ǄEMAL", "ǅemal", "ǅemal"},  // a title case of its own
        {"ﬁle", "ﬁle", "FILE", "File", "File"},         // a ligature maps to two letters
        {"e\u0301clair", "e\u0301clair", "E\u0301CLAIR", "E\u0301clair", "E\u0301clair"},
        {"照片 one", "照片 one", "照片 ONE", "照片 One", "照片 one"},
        {"", "", "", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const std::u32string text = decode_text(row.text);
        EXPECT_EQ(encode_text(lower_case(text)), row.lower);
        EXPECT_EQ(encode_text(upper_case(text)), row.upper);
        EXPECT_EQ(encode_text(title_case(text)), row.title);
        EXPECT_EQ(encode_text(sentence_case(text)), row.sentence);
        const auto in_case = [&row](LetterCase letter_case) {
            std::string out = "kept ";
            append_in_case(out, row.text, letter_case);
            return out;
        };
        EXPECT_EQ(in_case(LetterCase::lower), std::string("kept ") + row.lower);
        EXPECT_EQ(in_case(LetterCase::upper), std::string("kept ") + row.upper);
        EXPECT_EQ(in_case(LetterCase::title), std::string("kept ") + row.title);
        EXPECT_EQ(in_case(LetterCase::sentence), std::string("kept ") + row.sentence);
    }
}

// ASCII is mapped byte by byte: exactly as the tables map it, for every
// character and every place a word may start; bytes that are not UTF-8 stay.
TEST(CaseMapping, BytesMapAsTheirCodePoints)
{
    std::string ascii;
    for (char c = 1; c < 0x7F; ++c) ascii.append({c, 'a', 'B', c, '\'', 'c', '1', ' '});
    const struct {
        LetterCase letter_case;
        std::u32string (*mapped)(std::u32string_view);
    } choices[] = {{LetterCase::lower, lower_case},
                   {LetterCase::upper, upper_case},
                   {LetterCase::title, title_case},
                   {LetterCase::sentence, sentence_case}};
    for (const auto& choice : choices) {
        SCOPED_TRACE(static_cast<int>(choice.letter_case));
        for (const std::string& text : {ascii, std::string("A\xFF\xC3z\xE2\x80"),
                                        std::string("\xC3\x9F\xFF"
                                                    "b")}) {
            std::string out;
            append_in_case(out, text, choice.letter_case);
            EXPECT_EQ(out, encode_text(choice.mapped(decode_text(text))));
        }
    }
    std::string out;
    append_in_case(out,
                   "\xC3\x9F\xFF"
                   "b",
                   LetterCase::upper);
    EXPECT_EQ(out,
              "SS\xFF"
              "B");
}

}  // namespace
}  // namespace zolvane::base
