/*
 * Turns milliseconds since 1970 into this computer's local calendar reading through the C
 * library's reentrant local-time call, carrying the millisecond part alongside.
 */
#include "photo_dates/local_time.h"

#include <ctime>

namespace zolvane::photo_dates {

std::optional<base::TakenTime> local_reading(std::int64_t unix_ms, base::DateSource source)
{
    // Whole seconds rounded down, so a moment before 1970 keeps a positive
    // millisecond.
    std::int64_t seconds = unix_ms / 1000;
    int milliseconds = static_cast<int>(unix_ms % 1000);
    // For -1500 ms, division gives -1 s and -500 ms, so this yields -2 s and 500 ms: 23:59:58.500
    // UTC on 1969-12-31.
    if (milliseconds < 0) {
        --seconds;
        milliseconds += 1000;
    }
    const std::time_t when = static_cast<std::time_t>(seconds);
    std::tm local{};
#ifdef _WIN32
    if (localtime_s(&local, &when) != 0) return std::nullopt;
#else
    if (localtime_r(&when, &local) == nullptr) return std::nullopt;
#endif
    base::TakenTime time;
    time.year = local.tm_year + 1900;
    time.month = local.tm_mon + 1;
    time.day = local.tm_mday;
    time.hour = local.tm_hour;
    time.minute = local.tm_min;
    // A leap second, which tm_sec may give as 60, is read as 59 so the second stays within 0 to
    // 59.
    time.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    time.millisecond = milliseconds;
    time.source = source;
    return time;
}

}  // namespace zolvane::photo_dates
