#include "photo_dates/jpeg_segments.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>

namespace zolvane::photo_dates {
namespace {

// Where cameras and phones put their Exif and XMP: in the first segments,
// well within this.
constexpr std::size_t _head_size = 64 * 1024;
// A bound on the segments walked, so that a damaged file of empty ones
// costs little.
constexpr int _max_segments = 1024;

constexpr std::string_view _exif_signature{"Exif\0\0", 6};
constexpr std::string_view _xmp_signature{"http://ns.adobe.com/xap/1.0/\0", 29};

constexpr std::uint8_t _start_of_scan = 0xDA;
constexpr std::uint8_t _end_of_image = 0xD9;
constexpr std::uint8_t _app1 = 0xE1;

// The file's bytes, from its head where it was read once, or by a read of
// their own beyond it. The head's buffer is kept for the thread's next file:
// allocating it anew costs more than a small photo's parsing.
class _Bytes {
public:
    explicit _Bytes(PhotoFile& file) : _file(file)
    {
        thread_local const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(_head_size);
        _head = buffer.get();
        _head_length =
            file.read_at(0, _head, static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), _head_size)));
    }

    // `count` bytes at `at` into `into`; false when the file ends first.
    bool read(std::uint64_t at, std::size_t count, std::string& into)
    {
        into.resize(count);
        auto* buffer = reinterpret_cast<std::uint8_t*>(into.data());
        if (at + count <= _head_length) {
            std::copy_n(_head + at, count, buffer);
            return true;
        }
        return _file.read_at(at, buffer, count) == count;
    }

private:
    PhotoFile& _file;
    std::uint8_t* _head;
    std::size_t _head_length;
};

}  // namespace

std::optional<JpegMetadata> jpeg_metadata(PhotoFile& file)
{
    _Bytes bytes(file);
    std::string marker;
    if (!bytes.read(0, 2, marker) || marker != "\xFF\xD8") return std::nullopt;

    JpegMetadata found;
    std::string segment;
    std::uint64_t at = 2;
    for (int walked = 0; walked < _max_segments; ++walked) {
        if (!bytes.read(at, 2, marker) || static_cast<std::uint8_t>(marker[0]) != 0xFF) break;
        const auto kind = static_cast<std::uint8_t>(marker[1]);
        if (kind == 0xFF) {  // a fill byte before the marker
            ++at;
            continue;
        }
        at += 2;
        if (kind == _start_of_scan || kind == _end_of_image) break;
        // Markers that stand alone: TEM and the restart markers.
        if (kind == 0x01 || (kind >= 0xD0 && kind <= 0xD7)) continue;
        if (!bytes.read(at, 2, marker)) break;
        const std::size_t length = (static_cast<std::uint8_t>(marker[0]) << 8) | static_cast<std::uint8_t>(marker[1]);
        if (length < 2) break;
        if (kind == _app1 && (found.exif.empty() || found.xmp.empty())) {
            if (!bytes.read(at + 2, length - 2, segment)) break;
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
