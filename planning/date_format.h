#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/taken_time.h"

namespace zolvane::planning {

// The format the window starts with, and that settings carry unless told.
inline constexpr std::string_view default_date_format = "yyyy-MM-dd HH.mm.ss";

// A date format names a file by the moment in a TakenTime. Letters, taken
// longest first where one letter makes several:
//   yyyy  year, four digits      yy  its last two digits
//   MM    month, 01..12          M   1..12
//   dd    day, 01..31            d   1..31
//   HH    hour, 00..23           H   0..23
//   mm    minute, 00..59         ss  second, 00..59
//   zzz   millisecond, 000..999 (000 where the source has none)
// Every other character stands as typed, a lone y, m, s or z too, and so does
// text in single quotes ('at' HH). Two quotes in a row stand for one quote,
// inside quoted text or outside it; a quote that is never closed runs to the
// end. Texts are UTF-8.
//
// The text is read once, when the value is made: naming a file then only
// writes numbers between the bytes that stand as typed.
class DateFormat {
public:
    explicit DateFormat(std::string_view format = {});

    // False for a format the planner refuses with "bad_date_format": blank
    // (empty or white space only), without any of the letters above outside
    // quotes, or holding / \ : * ? " < > | or a control character
    // (U+0000..U+001F, U+007F), quoted or not, since either way it would land
    // in the name.
    [[nodiscard]] bool usable() const noexcept { return _usable; }

    // Appends the name the format gives `time`. Any format is followed as
    // written; whether it is usable is usable()'s to say.
    void append(std::string& name, const base::TakenTime& time) const;
    [[nodiscard]] std::string name(const base::TakenTime& time) const;

private:
    enum class Field : unsigned char {
        text,  // the piece's bytes stand as typed
        year4,
        year2,
        month2,
        month1,
        day2,
        day1,
        hour2,
        hour1,
        minute2,
        second2,
        millisecond3,
    };
    struct Piece {
        Field field = Field::text;
        std::string text{};
    };

    std::vector<Piece> _pieces;
    bool _usable = false;
};

}  // namespace zolvane::planning
