#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zolvane::photo_dates {

// The date texts of an Exif block's Exif directory, each empty where absent.
struct ExifDateTexts {
    std::string original;             // DateTimeOriginal
    std::string original_subsecond;   // SubSecTimeOriginal
    std::string digitized;            // DateTimeDigitized
    std::string digitized_subsecond;  // SubSecTimeDigitized
};

// Reads the four straight from the TIFF structure of an Exif block (what
// follows "Exif\0\0"), where exiv2 would build every entry of the block;
// none when the structure is damaged, or has no Exif directory.
[[nodiscard]] std::optional<ExifDateTexts> exif_date_texts(std::string_view tiff);

}  // namespace zolvane::photo_dates
