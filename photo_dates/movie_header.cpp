#include "photo_dates/movie_header.h"

#include "photo_dates/bmff_boxes.h"

#include <algorithm>
#include <string_view>

namespace zolvane::photo_dates {
namespace {

// From 1904-01-01, the movie header's epoch, to 1970-01-01, in seconds.
constexpr std::int64_t _seconds_from_1904_to_1970 = 2082844800;
// 9999-12-31 23:59:59 UTC: a later time is no date to name a file by.
constexpr std::int64_t _last_unix_second = 253402300799;

bool _is_image_brand(std::string_view brand)
{
    // HEIF and its sequences, AVIF, Canon's CR3 raw, JPEG XL.
    for (const std::string_view image : {"mif1", "msf1", "heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs",
                                         "avif", "avis", "avio", "crx ", "jxl "}) {
        if (brand == image) return true;
    }
    return false;
}

}  // namespace

bool is_movie(PhotoFile& file)
{
    const auto first = box_at(file, 0, file.size());
    if (!first) return false;
    const std::string_view type = first->type();
    if (type == "ftyp") {
        // The major brand, a version, then the compatible brands.
        std::uint8_t brands[256];
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(first->size - first->header, 256));
        const std::size_t got = file.read_at(first->body_at(), brands, wanted);
        for (std::size_t at = 0; at + 4 <= got; at += at == 0 ? 8 : 4) {
            if (_is_image_brand({reinterpret_cast<const char*>(brands + at), 4})) return false;
        }
        return got >= 4;
    }
    return type == "moov" || type == "mdat" || type == "wide" || type == "free" || type == "skip" || type == "pnot";
}

std::optional<std::int64_t> movie_created_unix_seconds(PhotoFile& file)
{
    const auto movie = find_box(file, 0, file.size(), "moov");
    if (!movie) return std::nullopt;
    const auto header = find_box(file, movie->body_at(), movie->end(), "mvhd");
    if (!header) return std::nullopt;
    // A version byte and three of flags; then the creation time, 32 bits in
    // version 0 and 64 in version 1.
    std::uint8_t bytes[12];
    const std::uint64_t body = header->size - header->header;
    if (body < 8 || file.read_at(header->body_at(), bytes, 4) != 4) return std::nullopt;
    std::uint64_t created = 0;
    if (bytes[0] == 0) {
        if (file.read_at(header->body_at() + 4, bytes + 4, 4) != 4) return std::nullopt;
        created = big_endian(bytes + 4, 4);
    } else if (bytes[0] == 1) {
        if (body < 12 || file.read_at(header->body_at() + 4, bytes + 4, 8) != 8) return std::nullopt;
        created = big_endian(bytes + 4, 8);
    } else {
        return std::nullopt;
    }
    if (created == 0 || created > static_cast<std::uint64_t>(_last_unix_second + _seconds_from_1904_to_1970)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(created) - _seconds_from_1904_to_1970;
}

}  // namespace zolvane::photo_dates
