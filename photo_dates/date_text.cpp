#include "photo_dates/date_text.h"

namespace zolvane::photo_dates {
namespace {

// Reads digits from the front of a text.
class Cursor {
public:
    explicit Cursor(std::string_view text) : _text(text) {}

    [[nodiscard]] bool at_end() const { return _text.empty(); }
    [[nodiscard]] bool next_is(std::string_view any_of) const
    {
        return !_text.empty() && any_of.find(_text.front()) != std::string_view::npos;
    }
    void skip() { _text.remove_prefix(1); }
    // Exactly `count` digits, or none.
    [[nodiscard]] std::optional<int> number(std::size_t count)
    {
        if (_text.size() < count) return std::nullopt;
        int n = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const char c = _text[i];
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + (c - '0');
        }
        _text.remove_prefix(count);
        return n;
    }
    [[nodiscard]] std::string_view rest() const { return _text; }

private:
    std::string_view _text;
};

bool _is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int _days_in(int year, int month)
{
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && _is_leap(year) ? 29 : days[month - 1];
}

std::string_view _trim_end(std::string_view text)
{
    while (!text.empty() && (text.back() == '\0' || text.back() == ' ')) text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<base::TakenTime> parse_date_text(std::string_view text)
{
    text = _trim_end(text);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    Cursor cursor(text);
    base::TakenTime time;

    constexpr std::string_view date_separators = ":-/";
    const auto year = cursor.number(4);
    if (!year || !cursor.next_is(date_separators)) return std::nullopt;
    cursor.skip();
    const auto month = cursor.number(2);
    if (!month || !cursor.next_is(date_separators)) return std::nullopt;
    cursor.skip();
    const auto day = cursor.number(2);
    if (!day) return std::nullopt;
    time.year = *year;
    time.month = *month;
    time.day = *day;

    if (cursor.next_is(" T")) {
        cursor.skip();
        const auto hour = cursor.number(2);
        if (!hour || !cursor.next_is(":")) return std::nullopt;
        cursor.skip();
        const auto minute = cursor.number(2);
        if (!minute) return std::nullopt;
        time.hour = *hour;
        time.minute = *minute;
        if (cursor.next_is(":")) {
            cursor.skip();
            const auto second = cursor.number(2);
            if (!second) return std::nullopt;
            time.second = *second;
            if (cursor.next_is(".,")) {
                cursor.skip();
                std::string_view digits = cursor.rest();
                std::size_t count = 0;
                while (count < digits.size() && digits[count] >= '0' && digits[count] <= '9') ++count;
                if (count == 0) return std::nullopt;
                time.millisecond = subsecond_milliseconds(digits.substr(0, count));
                for (std::size_t i = 0; i < count; ++i) cursor.skip();
            }
        }
        // The zone the clock was in; the reading stays as the clock showed it.
        if (cursor.next_is("Z")) {
            cursor.skip();
        } else if (cursor.next_is("+-")) {
            cursor.skip();
            if (!cursor.number(2)) return std::nullopt;
            if (cursor.next_is(":")) cursor.skip();
            if (!cursor.at_end() && !cursor.number(2)) return std::nullopt;
        }
    }
    if (!cursor.at_end()) return std::nullopt;

    if (time.year < 1 || time.month < 1 || time.month > 12 || time.day < 1 ||
        time.day > _days_in(time.year, time.month) || time.hour > 23 || time.minute > 59 || time.second > 59) {
        return std::nullopt;
    }
    return time;
}

int subsecond_milliseconds(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    int milliseconds = 0;
    int scale = 100;
    for (const char c : text) {
        if (c < '0' || c > '9' || scale == 0) break;
        milliseconds += (c - '0') * scale;
        scale /= 10;
    }
    return milliseconds;
}

}  // namespace zolvane::photo_dates
