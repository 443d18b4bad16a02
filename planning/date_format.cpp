#include "planning/date_format.h"

#include <cstdint>

#include "base/text.h"

namespace zolvane::planning {

using base::decimal_text;
using base::decode_text;
using base::encode_text;
using base::TakenTime;
using base::trim;

namespace {

enum class _Field { year4, year2, month2, month1, day2, day1, hour2, hour1, minute2, second2, millisecond3 };

// Longest first within each letter, so that "yyyy" is never read as two "yy".
constexpr struct {
    std::u32string_view letters;
    _Field field;
} _fields[] = {
    {U"yyyy", _Field::year4}, {U"yy", _Field::year2},   {U"MM", _Field::month2},        {U"M", _Field::month1},
    {U"dd", _Field::day2},    {U"d", _Field::day1},     {U"HH", _Field::hour2},         {U"H", _Field::hour1},
    {U"mm", _Field::minute2}, {U"ss", _Field::second2}, {U"zzz", _Field::millisecond3},
};

constexpr char32_t _quote = U'\'';

// Calls `literal` for every character that stands as typed and `field` for
// every letter run, in the order of the format.
template <class Literal, class Field>
void _walk(std::u32string_view format, Literal&& literal, Field&& field)
{
    const auto doubled_quote = [&](std::size_t at) { return at + 1 < format.size() && format[at + 1] == _quote; };
    std::size_t at = 0;
    while (at < format.size()) {
        if (format[at] == _quote) {
            if (doubled_quote(at)) {
                literal(_quote);
                at += 2;
                continue;
            }
            for (++at; at < format.size(); ++at) {
                if (format[at] != _quote) {
                    literal(format[at]);
                } else if (doubled_quote(at)) {
                    literal(_quote);
                    ++at;
                } else {
                    break;
                }
            }
            ++at;  // past the closing quote, or the end
            continue;
        }
        bool matched = false;
        for (const auto& f : _fields) {
            if (format.substr(at).starts_with(f.letters)) {
                field(f.field);
                at += f.letters.size();
                matched = true;
                break;
            }
        }
        if (!matched) literal(format[at++]);
    }
}

bool _forbidden_in_name(char32_t c)
{
    return c < 0x20 || c == 0x7F || std::u32string_view(U"/\\:*?\"<>|").find(c) != std::u32string_view::npos;
}

std::u32string _field_text(_Field field, const TakenTime& time)
{
    const auto number = [](int n, std::size_t width) {
        return decimal_text(static_cast<std::uint64_t>(n < 0 ? 0 : n), width);
    };
    switch (field) {
    case _Field::year4: return number(time.year, 4);
    case _Field::year2: return number(time.year % 100, 2);
    case _Field::month2: return number(time.month, 2);
    case _Field::month1: return number(time.month, 1);
    case _Field::day2: return number(time.day, 2);
    case _Field::day1: return number(time.day, 1);
    case _Field::hour2: return number(time.hour, 2);
    case _Field::hour1: return number(time.hour, 1);
    case _Field::minute2: return number(time.minute, 2);
    case _Field::second2: return number(time.second, 2);
    case _Field::millisecond3: return number(time.millisecond, 3);
    }
    return {};
}

}  // namespace

bool date_format_usable(std::string_view format)
{
    const std::u32string text = decode_text(format);
    if (trim(text).empty()) return false;
    for (const char32_t c : text) {
        if (_forbidden_in_name(c)) return false;
    }
    bool has_field = false;
    _walk(
        text, [](char32_t) {}, [&](_Field) { has_field = true; });
    return has_field;
}

std::u32string format_date(std::u32string_view format, const TakenTime& time)
{
    std::u32string name;
    _walk(
        format, [&](char32_t c) { name.push_back(c); }, [&](_Field field) { name.append(_field_text(field, time)); });
    return name;
}

std::string format_date(std::string_view format, const TakenTime& time)
{
    return encode_text(format_date(std::u32string_view(decode_text(format)), time));
}

}  // namespace zolvane::planning
