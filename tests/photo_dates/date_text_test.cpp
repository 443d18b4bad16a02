/*
 * Checks three readers of photo date text: parse_date_text for a full timestamp, read_date_text
 * for whether a time was given, and subsecond_milliseconds for fraction digits. EXIF colon forms,
 * ISO 8601 with or without zone, and mail-header dates are accepted. Impossible calendar values,
 * trailing words and truncated forms give none. A timestamp of exactly midnight on 1 January 1970,
 * 1900 or 1904 is treated as an unset clock, yet a bare date on those days still reads.
 */
#include "photo_dates/date_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace zolvane::photo_dates {
namespace {

// Formats a reading as a fixed "YYYY-MM-DD hh:mm:ss.mmm" string, or "none" when absent, so each
// case compares one string.
std::string _reading(const std::optional<base::TakenTime>& time)
{
    if (!time) return "none";
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", time->year, time->month, time->day,
                  time->hour, time->minute, time->second, time->millisecond);
    return text;
}

// A zone offset is ignored rather than applied, so 14:03:22+08:00 reads as 14:03:22. A fraction is
// cut to milliseconds, so .123456 reads as .123. Trailing NULs and spaces are allowed, but
// trailing words are not. Half a second after midnight in 1970 is a real time, and only the exact
// midnight is refused.
TEST(DateText, ReadsExifAndXmpDatesAsTheClockShowedThem)
{
    struct Case {
        std::string text, reading;
    } cases[] = {
        {"2024:05:01 14:03:22", "2024-05-01 14:03:22.000"},
        {std::string("2024:05:01 14:03:22\0", 20), "2024-05-01 14:03:22.000"},
        {"2024:05:01 14:03:22  ", "2024-05-01 14:03:22.000"},
        {"2024-05-01T14:03:22", "2024-05-01 14:03:22.000"},
        {"2024-05-01T14:03:22.5", "2024-05-01 14:03:22.500"},
        {"2024-05-01T14:03:22.123456", "2024-05-01 14:03:22.123"},
        // The zone is where the clock was; the reading stays as it showed.
        {"2024-05-01T14:03:22+08:00", "2024-05-01 14:03:22.000"},
        {"2024-05-01T14:03:22.045-05:30", "2024-05-01 14:03:22.045"},
        {"2024-05-01T14:03:22Z", "2024-05-01 14:03:22.000"},
        {"2024-05-01T14:03+02:00", "2024-05-01 14:03:00.000"},
        {"2024-05-01", "2024-05-01 00:00:00.000"},
        {"2024/05/01 14:03:22", "2024-05-01 14:03:22.000"},
        {"2024:02:29 00:00:00", "2024-02-29 00:00:00.000"},
        // As a mail header dates it, the form PNG's text asks for.
        {"Wed, 09 Aug 2017 10:11:12 +0200", "2017-08-09 10:11:12.000"},
        {"9 Aug 2017 10:11 GMT", "2017-08-09 10:11:00.000"},
        {"Sat, 01 Jan 2000 00:00:00", "2000-01-01 00:00:00.000"},
        // Old dates are real ones; only a clock never set is none.
        {"1950:06:07 08:09:10", "1950-06-07 08:09:10.000"},
        {"1899:12:31 23:59:59", "1899-12-31 23:59:59.000"},
        {"1970:01:01 00:00:01", "1970-01-01 00:00:01.000"},
        {"1970-01-01T00:00:00.5", "1970-01-01 00:00:00.500"},
        {"1904:01:01 12:00:00", "1904-01-01 12:00:00.000"},
        {"1900:01:02 00:00:00", "1900-01-02 00:00:00.000"},
        {"1970-01-01", "1970-01-01 00:00:00.000"},
        {"1970:01:01 00:00:00", "none"},
        {"1900:01:01 00:00:00", "none"},
        {"1904:01:01 00:00:00", "none"},
        {"1970-01-01T00:00:00Z", "none"},
        {"1970-01-01T00:00:00.000+08:00", "none"},
        {"1904-01-01T00:00", "none"},
        {"Thu, 01 Jan 1970 00:00:00 GMT", "none"},
        // Not a date to name a photo by.
        {"", "none"},
        {"    :  :     :  :  ", "none"},
        {"0000:00:00 00:00:00", "none"},
        {"2023:02:29 00:00:00", "none"},
        {"2024:13:01 00:00:00", "none"},
        {"2024:04:31 00:00:00", "none"},
        {"2024:05:01 24:00:00", "none"},
        {"2024:05:01 14:60:00", "none"},
        {"2024:05:01 14:03:61", "none"},
        {"2024:05:01 14:03:22 and more", "none"},
        {"2024", "none"},
        {"2024-05", "none"},
        {"24:05:01 14:03:22", "none"},
        {"2024:05:01 14:03:22.", "none"},
        {"Wed, 09 Foo 2017 10:11:12", "none"},
        {"Wed, 09 Aug 2017", "none"},
        {"09 Aug 17 10:11:12", "none"},
        {"09 Aug 2017 10:11:12 +02:00:00", "none"},
    };
    for (const auto& c : cases) {
        // Prints the text escaped so that cases with an embedded NUL or only blanks can be told
        // apart in a failure.
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(_reading(parse_date_text(c.text)), c.reading);
    }
}

// has_time is true whenever a time is written, even 00:00; only a bare date, in dash or colon
// form, gives false.
TEST(DateText, TellsADateAloneFromADateWithATime)
{
    struct Case {
        std::string text;
        bool has_time;
    } cases[] = {
        {"2019-03-04", false},         {"2019:03:04", false},          {"2019-03-04T00:00", true},
        {"2019:03:04 00:00:00", true}, {"2019-03-04T15:16:17Z", true}, {"4 Mar 2019 00:00", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto reading = read_date_text(c.text);
        ASSERT_TRUE(reading.has_value());
        EXPECT_EQ(reading->has_time, c.has_time);
    }
}

// Digits are read as a decimal fraction of a second: "5" is .5, giving 500, "05" gives 50, and
// digits past the third are dropped. Surrounding spaces and a trailing NUL are skipped, and empty
// or non-digit text gives 0.
TEST(DateText, ReadsSubsecondsAsAFraction)
{
    struct Case {
        std::string text;
        int milliseconds;
    } cases[] = {
        {"123", 123}, {"5", 500},       {"05", 50},
        {"045", 45},  {"1234567", 123}, {"", 0},
        {"  7", 700}, {"12 ", 120},     {std::string("9\0", 2), 900},
        {"x", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(subsecond_milliseconds(c.text), c.milliseconds);
    }
}

}  // namespace
}  // namespace zolvane::photo_dates
