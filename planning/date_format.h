#pragma once

#include <string>
#include <string_view>

#include "base/taken_time.h"

namespace zolvane::planning {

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

// False for a format the planner refuses with "bad_date_format": blank (empty
// or white space only), without any of the letters above outside quotes, or
// holding / \ : * ? " < > | or a control character (U+0000..U+001F, U+007F),
// quoted or not, since either way it would land in the name.
[[nodiscard]] bool date_format_usable(std::string_view format);

// The name `format` gives `time`. Any format is followed as written; whether
// it is usable is date_format_usable's to say.
[[nodiscard]] std::string format_date(std::string_view format, const base::TakenTime& time);
[[nodiscard]] std::u32string format_date(std::u32string_view format, const base::TakenTime& time);

}  // namespace zolvane::planning
