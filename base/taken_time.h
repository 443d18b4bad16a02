#pragma once

// Header only, so that the photo dates library can hand its readings to the
// planner without linking it.

namespace zolvane::base {

// Where a reading was found, best first.
enum class DateSource {
    taken,                 // the photo's own moment of taking (Exif or XMP)
    digitized_or_created,  // when it was digitized, or its file created (Exif or XMP)
    video_created,         // a video's creation time (QuickTime, MP4, Matroska, WebM)
    modified,              // the file's date modified
};

// One moment as a calendar and a clock read it. A photo's own reading is the
// camera's clock as it stands, with no shift between time zones, and so is a
// phone video's where it names its zone; another video's and a file's are in
// the computer's local time.
struct TakenTime {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    int hour = 0;   // 0..23
    int minute = 0;
    int second = 0;
    int millisecond = 0;  // 0 where the source has none
    DateSource source = DateSource::modified;
    // Nothing could be read, not even the date modified (the file is gone):
    // every field of the reading is then zero.
    bool read_failed = false;

    friend bool operator==(const TakenTime&, const TakenTime&) = default;
};

}  // namespace zolvane::base
