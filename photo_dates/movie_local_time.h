#pragma once

#include <optional>

#include "base/taken_time.h"
#include "photo_dates/photo_file.h"

namespace zolvane::photo_dates {

// When a phone made the QuickTime or MP4 movie, by the phone's own clock: the
// metadata key com.apple.quicktime.creationdate (moov/meta), else the user
// data's ©day (moov/udta), each a date and time with the zone's offset
// ("2024-05-01T14:03:22+0800"). The clock is given as it stands, as a
// photo's is, so that a video and the photos taken beside it read alike
// wherever the computer is. A text without a time or an offset (a year, or a
// time in UTC) is not the phone's clock and gives none. Only box headers and
// these few small boxes are read. The reading's source is video_created.
[[nodiscard]] std::optional<base::TakenTime> movie_local_time(PhotoFile& file);

}  // namespace zolvane::photo_dates
