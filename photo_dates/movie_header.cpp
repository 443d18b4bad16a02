#include "photo_dates/movie_header.h"

#include <algorithm>
#include <string_view>

namespace zolvane::photo_dates {
namespace {

// A bound on the boxes looked at on one level, so that a damaged file of
// empty boxes costs little.
constexpr int _max_boxes = 4096;
// From 1904-01-01, the movie header's epoch, to 1970-01-01, in seconds.
constexpr std::int64_t _seconds_from_1904_to_1970 = 2082844800;
// 9999-12-31 23:59:59 UTC: a later time is no date to name a file by.
constexpr std::int64_t _last_unix_second = 253402300799;

struct _Box {
    std::uint64_t at = 0;
    std::uint64_t header = 0;  // 8, or 16 with a 64-bit size
    std::uint64_t size = 0;    // header included
    char type_bytes[4] = {};
};

std::uint64_t _big_endian(const std::uint8_t* bytes, int count)
{
    std::uint64_t n = 0;
    for (int i = 0; i < count; ++i) n = (n << 8) | bytes[i];
    return n;
}

// The box at `at`, none when its header cannot be read or it would reach past
// `end`, the end of the box or file it lies in.
std::optional<_Box> _box_at(PhotoFile& file, std::uint64_t at, std::uint64_t end)
{
    std::uint8_t bytes[16];
    if (at >= end || end - at < 8 || file.read_at(at, bytes, 8) != 8) return std::nullopt;
    _Box box;
    box.at = at;
    box.header = 8;
    box.size = _big_endian(bytes, 4);
    if (box.size == 1) {
        if (end - at < 16 || file.read_at(at + 8, bytes + 8, 8) != 8) return std::nullopt;
        box.size = _big_endian(bytes + 8, 8);
        box.header = 16;
    } else if (box.size == 0) {
        box.size = end - at;  // the last box, running to the end
    }
    if (box.size < box.header || box.size > end - at) return std::nullopt;
    std::copy(bytes + 4, bytes + 8, box.type_bytes);
    return box;
}

std::string_view _type(const _Box& box) { return {box.type_bytes, 4}; }

// The first box of `type` among those from `begin` to `end`.
std::optional<_Box> _find(PhotoFile& file, std::uint64_t begin, std::uint64_t end, std::string_view type)
{
    for (int visited = 0; begin < end && visited < _max_boxes; ++visited) {
        const auto box = _box_at(file, begin, end);
        if (!box) return std::nullopt;
        if (_type(*box) == type) return box;
        begin += box->size;
    }
    return std::nullopt;
}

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
    const auto first = _box_at(file, 0, file.size());
    if (!first) return false;
    const std::string_view type = _type(*first);
    if (type == "ftyp") {
        // The major brand, a version, then the compatible brands.
        std::uint8_t brands[256];
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(first->size - first->header, 256));
        const std::size_t got = file.read_at(first->header, brands, wanted);
        for (std::size_t at = 0; at + 4 <= got; at += at == 0 ? 8 : 4) {
            if (_is_image_brand({reinterpret_cast<const char*>(brands + at), 4})) return false;
        }
        return got >= 4;
    }
    return type == "moov" || type == "mdat" || type == "wide" || type == "free" || type == "skip" || type == "pnot";
}

std::optional<std::int64_t> movie_created_unix_seconds(PhotoFile& file)
{
    const auto movie = _find(file, 0, file.size(), "moov");
    if (!movie) return std::nullopt;
    const auto header = _find(file, movie->at + movie->header, movie->at + movie->size, "mvhd");
    if (!header) return std::nullopt;
    // A version byte and three of flags; then the creation time, 32 bits in
    // version 0 and 64 in version 1.
    std::uint8_t bytes[12];
    const std::uint64_t body = header->size - header->header;
    if (body < 8 || file.read_at(header->at + header->header, bytes, 4) != 4) return std::nullopt;
    std::uint64_t created = 0;
    if (bytes[0] == 0) {
        if (file.read_at(header->at + header->header + 4, bytes + 4, 4) != 4) return std::nullopt;
        created = _big_endian(bytes + 4, 4);
    } else if (bytes[0] == 1) {
        if (body < 12 || file.read_at(header->at + header->header + 4, bytes + 4, 8) != 8) return std::nullopt;
        created = _big_endian(bytes + 4, 8);
    } else {
        return std::nullopt;
    }
    if (created == 0 || created > static_cast<std::uint64_t>(_last_unix_second + _seconds_from_1904_to_1970)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(created) - _seconds_from_1904_to_1970;
}

}  // namespace zolvane::photo_dates
