/*
 * Maps UTF-32 text to lower, upper, title or sentence case through a generated two-stage table.
 * record_of finds a code point's record, append_mapped applies that record's delta or appends a
 * multi-code-point sequence, and append_lower adds the final-sigma rule, which looks at
 * neighbouring characters. capitalised walks the text once and keeps a flag saying whether the
 * next letter or digit starts a word. append_in_case takes UTF-8 bytes: text of ASCII alone is
 * mapped byte by byte, and anything else is decoded, mapped and encoded again.
 */
#include "base/case_mapping.h"

#include <cstddef>
#include <cstdint>

#include "base/text.h"
#include "base/unicode_case_map_table.h"

namespace zolvane::base {
namespace {

using case_map_table::Record;

// Generated from the Unicode Character Database (scripts/gen_unicode_case.py
// --mapping), so no platform's case library or locale decides a name.
const Record& record_of(char32_t c) noexcept
{
    using namespace case_map_table;
    // Code points at or past table_end take the first record, so stage1 is never indexed past its
    // end.
    if (c >= table_end) return records[0];
    // Two-stage lookup: the high bits of c pick a block number in stage1, and that block's start
    // plus the low block_bits bits of c index stage2, which gives the record's number.
    const unsigned block = stage1[c >> block_bits];
    return records[stage2[(block << block_bits) | (c & ((1U << block_bits) - 1))]];
}

enum class Kind { lower, upper, title };

void append_mapped(std::u32string& out, char32_t c, Kind kind)
{
    // ASCII needs no table: 32 separates 'A' from 'a', and title case equals upper case here, so
    // 'q' (0x71) becomes 'Q' (0x51) for both upper and title.
    if (c < 0x80) {
        const bool lower = c >= 'a' && c <= 'z';
        const bool upper = c >= 'A' && c <= 'Z';
        if (kind == Kind::lower && upper) c += 32;
        if (kind != Kind::lower && lower) c -= 32;
        out.push_back(c);
        return;
    }
    const Record& record = record_of(c);
    // The lower-case fields are the default and are replaced for upper or title.
    std::int32_t delta = record.lower_delta;
    std::uint8_t sequence = record.lower_sequence;
    if (kind == Kind::upper) {
        delta = record.upper_delta;
        sequence = record.upper_sequence;
    } else if (kind == Kind::title) {
        delta = record.title_delta;
        sequence = record.title_sequence;
    }
    // Sequence 0 means a one-to-one mapping, so the result is c plus its delta, and a delta of 0
    // keeps c.
    if (sequence == 0) {
        out.push_back(static_cast<char32_t>(c + delta));
        return;
    }
    // A nonzero sequence appends several code points, so the output can be longer than the input
    // and the callers' reserve is only a hint.
    const case_map_table::Sequence& mapped = case_map_table::sequences[sequence];
    out.append(mapped.code_points, mapped.size);
}

// True if the record carries any bit of flag, so is_word_character accepts a letter or a digit.
bool has(char32_t c, std::uint8_t flag) noexcept { return (record_of(c).flags & flag) != 0; }

bool is_word_character(char32_t c) noexcept { return has(c, case_map_table::letter | case_map_table::digit); }

bool is_apostrophe(char32_t c) noexcept { return c == U'\'' || c == U'\u2019'; }

// Whether the capital sigma at `at` ends a word: a cased letter before it
// and none after it, case-ignorable characters (an apostrophe, a mark)
// skipped both ways.
bool is_final_sigma(std::u32string_view text, std::size_t at) noexcept
{
    // `k-- > 0` tests before it decrements, so k runs from at-1 down to 0 without wrapping.
    bool cased_before = false;
    for (std::size_t k = at; k-- > 0;) {
        if (has(text[k], case_map_table::case_ignorable)) continue;
        cased_before = has(text[k], case_map_table::cased);
        break;
    }
    // A sigma with no cased letter before it, one standing alone for instance, stays medial.
    if (!cased_before) return false;
    // The first character after the sigma that is not case-ignorable decides; reaching the end
    // counts as the word ending, so the last Σ of "ΟΔΟΣ" becomes ς.
    for (std::size_t k = at + 1; k < text.size(); ++k) {
        if (has(text[k], case_map_table::case_ignorable)) continue;
        return !has(text[k], case_map_table::cased);
    }
    return true;
}

void append_lower(std::u32string& out, std::u32string_view text, std::size_t at)
{
    // The whole text and the index are passed because the sigma rule depends on the neighbours.
    if (text[at] == U'\u03A3' && is_final_sigma(text, at)) {
        out.push_back(U'\u03C2');
        return;
    }
    append_mapped(out, text[at], Kind::lower);
}

enum class Starts { every_word, text_only };

std::u32string capitalised(std::u32string_view text, Starts starts)
{
    std::u32string out;
    out.reserve(text.size());
    // Starts true, so the text's first letter or digit is title-cased in both modes.
    bool at_start = true;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char32_t c = text[k];
        if (is_word_character(c)) {
            if (at_start) {
                append_mapped(out, c, Kind::title);
                at_start = false;
            } else {
                // The rest of the word goes through append_lower, so a word-final Σ still becomes
                // ς.
                append_lower(out, text, k);
            }
            continue;
        }
        // In "don't" the apostrophe lies between 'n' and 't', so 't' stays lower case; an
        // apostrophe at either end of the text never counts as inside a word.
        const bool inside_word = is_apostrophe(c) && k > 0 && k + 1 < text.size() && is_word_character(text[k - 1]) &&
                                 is_word_character(text[k + 1]);
        // In sentence mode at_start is never set again, so only the first word character is
        // title-cased.
        if (starts == Starts::every_word && !inside_word) at_start = true;
        append_lower(out, text, k);
    }
    return out;
}

}  // namespace

std::u32string lower_case(std::u32string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    // An index loop, since append_lower needs the position for the sigma rule.
    for (std::size_t k = 0; k < text.size(); ++k) append_lower(out, text, k);
    return out;
}

std::u32string upper_case(std::u32string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    // Upper case has no context rule, so each code point is mapped on its own.
    for (const char32_t c : text) append_mapped(out, c, Kind::upper);
    return out;
}

std::u32string title_case(std::u32string_view text) { return capitalised(text, Starts::every_word); }

std::u32string sentence_case(std::u32string_view text) { return capitalised(text, Starts::text_only); }

namespace {

bool is_ascii(std::string_view bytes) noexcept
{
    for (const char b : bytes) {
        if (static_cast<unsigned char>(b) >= 0x80) return false;
    }
    return true;
}

char ascii_lower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
char ascii_upper(char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
bool ascii_word(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The same as capitalised(), for ASCII, where every letter or digit is
// [A-Za-z0-9] and title case is upper case.
void append_ascii_capitalised(std::string& out, std::string_view text, Starts starts)
{
    // Unlike capitalised(), non-word bytes are copied unchanged, since ASCII has no cased
    // characters besides letters.
    bool at_start = true;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (ascii_word(c)) {
            out.push_back(at_start ? ascii_upper(c) : ascii_lower(c));
            at_start = false;
            continue;
        }
        const bool inside_word =
            c == '\'' && k > 0 && k + 1 < text.size() && ascii_word(text[k - 1]) && ascii_word(text[k + 1]);
        if (starts == Starts::every_word && !inside_word) at_start = true;
        out.push_back(c);
    }
}

}  // namespace

void append_in_case(std::string& out, std::string_view bytes, LetterCase letter_case)
{
    // Bytes below 0x80 are already the code points themselves, so the decode and encode round trip
    // is skipped.
    if (is_ascii(bytes)) {
        switch (letter_case) {
        case LetterCase::lower:
            for (const char c : bytes) out.push_back(ascii_lower(c));
            return;
        case LetterCase::upper:
            for (const char c : bytes) out.push_back(ascii_upper(c));
            return;
        case LetterCase::title: append_ascii_capitalised(out, bytes, Starts::every_word); return;
        case LetterCase::sentence: append_ascii_capitalised(out, bytes, Starts::text_only); return;
        }
        // Reached only for a value outside the four enumerators, which leaves out unchanged.
        return;
    }
    const std::u32string text = decode_text(bytes);
    switch (letter_case) {
    case LetterCase::lower: out.append(encode_text(lower_case(text))); return;
    case LetterCase::upper: out.append(encode_text(upper_case(text))); return;
    case LetterCase::title: out.append(encode_text(title_case(text))); return;
    case LetterCase::sentence: out.append(encode_text(sentence_case(text))); return;
    }
}

}  // namespace zolvane::base
