/*
 * Reads the date texts of Exif, XMP and mail headers into a TakenTime. Cursor consumes fixed-width
 * digit groups and single separators from the front of a text. _read_numeric and _read_mail each
 * try one layout and share _read_clock for the time of day. read_date_text trims the text, tries
 * the numeric layout and then the mail one, and only afterwards checks field ranges and refuses
 * placeholder clocks, so the layout readers accept any digits.
 */
#include "photo_dates/date_text.h"

#include <algorithm>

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
        // Too few characters, or a non-digit, fails without consuming anything, so a caller may
        // retry with a smaller count.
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

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool _is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int _days_in(int year, int month)
{
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must already be 1..12; read_date_text checks that before calling.
    return month == 2 && _is_leap(year) ? 29 : days[month - 1];
}

// Drops padding NULs and spaces from the end.
std::string_view _trim_end(std::string_view text)
{
    while (!text.empty() && (text.back() == '\0' || text.back() == ' ')) text.remove_suffix(1);
    return text;
}

// A time of day, "14:03" or "14:03:22" with a fraction after the seconds.
bool _read_clock(Cursor& cursor, base::TakenTime& time)
{
    const auto hour = cursor.number(2);
    if (!hour || !cursor.next_is(":")) return false;
    cursor.skip();
    const auto minute = cursor.number(2);
    if (!minute) return false;
    time.hour = *hour;
    time.minute = *minute;
    // Without a second colon the seconds are left as they were, and the clock still counts as
    // read.
    if (!cursor.next_is(":")) return true;
    cursor.skip();
    const auto second = cursor.number(2);
    if (!second) return false;
    time.second = *second;
    if (!cursor.next_is(".,")) return true;
    cursor.skip();
    const std::string_view digits = cursor.rest();
    std::size_t count = 0;
    while (count < digits.size() && digits[count] >= '0' && digits[count] <= '9') ++count;
    // A separator with no digit after it fails the whole clock.
    if (count == 0) return false;
    time.millisecond = subsecond_milliseconds(digits.substr(0, count));
    for (std::size_t i = 0; i < count; ++i) cursor.skip();
    return true;
}

// "2024:05:01 14:03:22" and the ISO forms.
std::optional<DateReading> _read_numeric(std::string_view text)
{
    Cursor cursor(text);
    DateReading reading;
    base::TakenTime& time = reading.time;

    constexpr std::string_view date_separators = ":-/";
    const auto year = cursor.number(4);
    // Any of ':', '-' or '/' may separate each date part, and the two need not match, so
    // "2024-05/01" reads too.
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

    // A space or a 'T' introduces the time; a date alone keeps has_time false.
    if (cursor.next_is(" T")) {
        cursor.skip();
        if (!_read_clock(cursor, time)) return std::nullopt;
        reading.has_time = true;
        // The zone the clock was in; the reading stays as the clock showed it.
        if (cursor.next_is("Z")) {
            cursor.skip();
        } else if (cursor.next_is("+-")) {
            cursor.skip();
            // A sign needs two hour digits. The minutes may follow with or without a colon, as in
            // +08:00 or +0800, or be left out.
            if (!cursor.number(2)) return std::nullopt;
            if (cursor.next_is(":")) cursor.skip();
            if (!cursor.at_end() && !cursor.number(2)) return std::nullopt;
        }
    }
    // Anything left over, such as a zone name, fails this layout so that the mail layout can try.
    if (!cursor.at_end()) return std::nullopt;
    return reading;
}

// "Wed, 01 May 2024 14:03:22 +0800": the day's name may be left out, the
// day may have one digit, the zone may be a name ("GMT") or left out.
std::optional<DateReading> _read_mail(std::string_view text)
{
    // Everything up to the first comma is dropped unchecked as the day's name.
    if (const auto comma = text.find(','); comma != std::string_view::npos) {
        text.remove_prefix(comma + 1);
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
    Cursor cursor(text);
    DateReading reading;
    base::TakenTime& time = reading.time;
    auto day = cursor.number(2);
    // Two digits are tried first, then one, so "1 May" reads as well as "01 May".
    if (!day) day = cursor.number(1);
    if (!day || !cursor.next_is(" ")) return std::nullopt;
    cursor.skip();
    constexpr std::string_view months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::string_view rest = cursor.rest();
    // Month names match case-sensitively; the three letters are then skipped, and a space must
    // follow.
    for (int m = 0; m < 12 && time.month == 0; ++m) {
        if (rest.starts_with(months[m])) time.month = m + 1;
    }
    if (time.month == 0) return std::nullopt;
    for (int i = 0; i < 3; ++i) cursor.skip();
    if (!cursor.next_is(" ")) return std::nullopt;
    cursor.skip();
    const auto year = cursor.number(4);
    if (!year || !cursor.next_is(" ")) return std::nullopt;
    cursor.skip();
    time.year = *year;
    time.day = *day;
    if (!_read_clock(cursor, time)) return std::nullopt;
    reading.has_time = true;
    if (cursor.next_is(" ")) {
        cursor.skip();
        std::string_view zone = cursor.rest();
        // The zone is an optional sign and then one to five letters or digits, covering +0800 and
        // GMT alike; its value is not used.
        if (zone.starts_with('+') || zone.starts_with('-')) zone.remove_prefix(1);
        if (zone.empty() || zone.size() > 5) return std::nullopt;
        for (const char c : zone) {
            const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            if (!letter && (c < '0' || c > '9')) return std::nullopt;
        }
        return reading;
    }
    if (!cursor.at_end()) return std::nullopt;
    return reading;
}

// What a camera or program writes for a clock it never had: the starts of
// the Unix, the spreadsheets' and the old Mac and QuickTime calendars.
bool _is_placeholder(const DateReading& reading)
{
    const base::TakenTime& t = reading.time;
    const bool midnight = t.hour == 0 && t.minute == 0 && t.second == 0 && t.millisecond == 0;
    const bool new_year =
        t.month == 1 && t.day == 1 &&
        std::find(placeholder_years.begin(), placeholder_years.end(), t.year) != placeholder_years.end();
    // Only a moment with a time can be a placeholder, so a bare 1970-01-01 still stands.
    return reading.has_time && midnight && new_year;
}

}  // namespace

std::optional<DateReading> read_date_text(std::string_view text)
{
    text = _trim_end(text);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    auto reading = _read_numeric(text);
    if (!reading) reading = _read_mail(text);
    if (!reading) return std::nullopt;
    const base::TakenTime& time = reading->time;
    // Ranges are checked here, with month tested before _days_in indexes its table by it; a
    // seconds value of 60 is refused.
    if (time.year < 1 || time.month < 1 || time.month > 12 || time.day < 1 ||
        time.day > _days_in(time.year, time.month) || time.hour > 23 || time.minute > 59 || time.second > 59 ||
        _is_placeholder(*reading)) {
        return std::nullopt;
    }
    return reading;
}

std::optional<base::TakenTime> parse_date_text(std::string_view text)
{
    auto reading = read_date_text(text);
    if (!reading) return std::nullopt;
    return reading->time;
}

int subsecond_milliseconds(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    // Each digit is worth a tenth of the one before it, starting at 100 ms. scale reaches 0 after
    // three digits and stops the loop, so "045" gives 0+40+5 = 45.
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
