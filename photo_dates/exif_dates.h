#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zolvane::photo_dates {

// The date texts of an Exif block, each empty where absent.
struct ExifDateTexts {
    // In the Exif directory.
    std::string original;             // DateTimeOriginal
    std::string original_subsecond;   // SubSecTimeOriginal
    std::string digitized;            // DateTimeDigitized
    std::string digitized_subsecond;  // SubSecTimeDigitized
    // In the first directory, where some scanners and editors put them.
    std::string first_original;
    std::string first_original_subsecond;
};

// Reads them straight from the TIFF structure of an Exif block (what follows
// "Exif\0\0"), where exiv2 would build every entry of the block; none when
// the header or the first directory is damaged. A damaged Exif directory, or
// none, leaves its texts empty.
[[nodiscard]] std::optional<ExifDateTexts> exif_date_texts(std::string_view tiff);

}  // namespace zolvane::photo_dates
