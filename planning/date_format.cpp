/*
 * Parses a date format once into a row of pieces, each either bytes that stand as typed or a
 * numeric field, and later writes a TakenTime's numbers between those bytes. The constructor
 * decodes the UTF-8 text to code points, gathers plain and quoted characters into a pending run,
 * and turns that run into one text piece whenever a field's letters are matched or the text ends.
 * It also settles usability: the text is not blank, holds no character barred from names, and has
 * at least one field. append walks the pieces in order, and name wraps it with a fresh string.
 */
#include "planning/date_format.h"

#include <charconv>
#include <cstddef>

#include "base/text.h"

namespace zolvane::planning {

using base::decimal_text;
using base::decode_text;
using base::encode_text;
using base::TakenTime;
using base::trim;

namespace {

constexpr char32_t quote = U'\'';

bool forbidden_in_name(char32_t c)
{
    // Control characters below 0x20, DEL, and the nine characters that Windows refuses in a file
    // name.
    return c < 0x20 || c == 0x7F || std::u32string_view(U"/\\:*?\"<>|").find(c) != std::u32string_view::npos;
}

// At least `width` digits, zeros in front; a negative number is written as 0.
void append_number(std::string& out, int n, std::size_t width)
{
    char digits[16];
    // An int has at most ten digits, so 16 bytes always suffice, and clamping negatives to 0 keeps
    // a minus sign out of the name; a number wider than `width` is never cut, so year 12345 with
    // width 4 gives "12345".
    const auto end = std::to_chars(digits, digits + sizeof digits, n < 0 ? 0 : n).ptr;
    const auto count = static_cast<std::size_t>(end - digits);
    // Zeros go in front, so 7 with width 2 gives "07" and 5 with width 3 gives "005".
    if (count < width) out.append(width - count, '0');
    out.append(digits, count);
}

}  // namespace

DateFormat::DateFormat(std::string_view format)
{
    // Longest first within each letter, so that "yyyy" is never read as two "yy".
    static constexpr struct {
        std::u32string_view letters;
        Field field;
    } fields[] = {
        {U"yyyy", Field::year4}, {U"yy", Field::year2},   {U"MM", Field::month2},        {U"M", Field::month1},
        {U"dd", Field::day2},    {U"d", Field::day1},     {U"HH", Field::hour2},         {U"H", Field::hour1},
        {U"mm", Field::minute2}, {U"ss", Field::second2}, {U"zzz", Field::millisecond3},
    };

    const std::u32string text = decode_text(format);
    bool forbidden = false;
    // The whole text is checked, quoted parts too, since quoted characters land in the name as
    // well.
    for (const char32_t c : text) forbidden = forbidden || forbidden_in_name(c);

    // What stands as typed gathers here until a letter run ends it, and is
    // then encoded once: the bytes it came from, invalid ones too.
    std::u32string typed;
    const auto end_typed = [&] {
        if (typed.empty()) return;
        _pieces.push_back({Field::text, encode_text(typed)});
        typed.clear();
    };
    const auto doubled_quote = [&](std::size_t at) { return at + 1 < text.size() && text[at + 1] == quote; };
    bool has_field = false;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == quote) {
            // Two quotes outside quoted text give one quote, so "HH''mm" at 12:34 gives "12'34".
            if (doubled_quote(at)) {
                typed.push_back(quote);
                at += 2;
                continue;
            }
            // Inside quotes, a doubled quote is one quote and a lone one closes, so "'it''s' HH"
            // gives "it's 12".
            for (++at; at < text.size(); ++at) {
                if (text[at] != quote) {
                    typed.push_back(text[at]);
                } else if (doubled_quote(at)) {
                    typed.push_back(quote);
                    ++at;
                } else {
                    break;
                }
            }
            // When the quote was never closed, `at` ends one past the text's size, which still
            // ends the outer loop.
            ++at;  // past the closing quote, or the end
            continue;
        }
        bool matched = false;
        // The first match in table order wins, so "yyy" becomes the two-digit year followed by a
        // typed "y".
        for (const auto& f : fields) {
            if (std::u32string_view(text).substr(at).starts_with(f.letters)) {
                end_typed();
                _pieces.push_back({f.field, {}});
                has_field = true;
                at += f.letters.size();
                matched = true;
                break;
            }
        }
        // A character that starts no field, such as a lone "m" or "s", joins the pending typed
        // run.
        if (!matched) typed.push_back(text[at++]);
    }
    end_typed();
    // Blank is judged on the whole text, so "' '" is not blank, though with no field it is still
    // unusable.
    _usable = !trim(text).empty() && !forbidden && has_field;
}

void DateFormat::append(std::string& name, const TakenTime& time) const
{
    for (const Piece& piece : _pieces) {
        switch (piece.field) {
        case Field::text: name.append(piece.text); break;
        case Field::year4: append_number(name, time.year, 4); break;
        // Only the last two digits are kept: 2024 gives "24" and year 5 gives "05".
        case Field::year2: append_number(name, time.year % 100, 2); break;
        case Field::month2: append_number(name, time.month, 2); break;
        // Width 1 means no padding: March gives "3" and December "12".
        case Field::month1: append_number(name, time.month, 1); break;
        case Field::day2: append_number(name, time.day, 2); break;
        case Field::day1: append_number(name, time.day, 1); break;
        case Field::hour2: append_number(name, time.hour, 2); break;
        case Field::hour1: append_number(name, time.hour, 1); break;
        case Field::minute2: append_number(name, time.minute, 2); break;
        case Field::second2: append_number(name, time.second, 2); break;
        case Field::millisecond3: append_number(name, time.millisecond, 3); break;
        }
    }
}

std::string DateFormat::name(const TakenTime& time) const
{
    std::string out;
    append(out, time);
    return out;
}

}  // namespace zolvane::planning
