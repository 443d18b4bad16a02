#include "photo_dates/jpeg_segments.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace zolvane::photo_dates {
namespace {

// A bound on the segments walked, so that a damaged file of empty ones
// costs little.
constexpr int _max_segments = 1024;

constexpr std::string_view _exif_signature{"Exif\0\0", 6};
constexpr std::string_view _xmp_signature{"http://ns.adobe.com/xap/1.0/\0", 29};

constexpr std::uint8_t _start_of_scan = 0xDA;
constexpr std::uint8_t _end_of_image = 0xD9;
constexpr std::uint8_t _app1 = 0xE1;

// `count` bytes at `at` into `into`; false when the file ends first.
bool _read(PhotoFile& file, std::uint64_t at, std::size_t count, std::string& into)
{
    into.resize(count);
    return file.read_at(at, reinterpret_cast<std::uint8_t*>(into.data()), count) == count;
}

}  // namespace

std::optional<JpegMetadata> jpeg_metadata(PhotoFile& file)
{
    std::string marker;
    if (!_read(file, 0, 2, marker) || marker != "\xFF\xD8") return std::nullopt;

    JpegMetadata found;
    std::string segment;
    std::uint64_t at = 2;
    for (int walked = 0; walked < _max_segments; ++walked) {
        if (!_read(file, at, 2, marker) || static_cast<std::uint8_t>(marker[0]) != 0xFF) break;
        const auto kind = static_cast<std::uint8_t>(marker[1]);
        if (kind == 0xFF) {  // a fill byte before the marker
            ++at;
            continue;
        }
        at += 2;
        if (kind == _start_of_scan || kind == _end_of_image) break;
        // Markers that stand alone: TEM and the restart markers.
        if (kind == 0x01 || (kind >= 0xD0 && kind <= 0xD7)) continue;
        if (!_read(file, at, 2, marker)) break;
        const std::size_t length = (static_cast<std::uint8_t>(marker[0]) << 8) | static_cast<std::uint8_t>(marker[1]);
        if (length < 2) break;
        if (kind == _app1 && (found.exif.empty() || found.xmp.empty())) {
            if (!_read(file, at + 2, length - 2, segment)) break;
            const std::string_view data = segment;
            if (found.exif.empty() && data.starts_with(_exif_signature)) {
                found.exif = data.substr(_exif_signature.size());
            } else if (found.xmp.empty() && data.starts_with(_xmp_signature)) {
                found.xmp = data.substr(_xmp_signature.size());
            }
        }
        at += length;
    }
    return found;
}

}  // namespace zolvane::photo_dates
