#include "photo_dates/movie_local_time.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "photo_dates/bmff_boxes.h"
#include "photo_dates/date_text.h"

namespace zolvane::photo_dates {
namespace {

constexpr std::string_view _creation_date_key = "com.apple.quicktime.creationdate";
constexpr std::string_view _day_box = "\251day";  // ©day, © in Latin-1
// Far more than any date text or list of keys a phone writes: a damaged
// size costs no large read.
constexpr std::uint64_t _max_text = 256;
constexpr std::uint64_t _max_keys = 16 * 1024;

// The box's body, when it is no larger than `limit`.
std::optional<std::string> _body(PhotoFile& file, const Box& box, std::uint64_t limit)
{
    const std::uint64_t length = box.size - box.header;
    if (length > limit) return std::nullopt;
    std::string body(static_cast<std::size_t>(length), '\0');
    if (file.read_at(box.body_at(), reinterpret_cast<std::uint8_t*>(body.data()), body.size()) != body.size()) {
        return std::nullopt;
    }
    return body;
}

std::uint64_t _number(std::string_view bytes, std::size_t at, int count)
{
    return big_endian(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at, count);
}

// A date and time followed by a zone's offset: the clock of the place.
std::optional<base::TakenTime> _local_clock(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    auto time = parse_date_text(text);
    // What follows the date ("2024-05-01") holds the time and the zone.
    if (!time || text.find_first_of("+-", 10) == std::string_view::npos) return std::nullopt;
    time->source = base::DateSource::video_created;
    return time;
}

// The key's value in QuickTime metadata: its name in `keys`, and its value as
// the `data` box of the item of `ilst` numbered by the key's place.
std::optional<base::TakenTime> _key_time(PhotoFile& file, const Box& meta)
{
    // QuickTime's meta box holds its boxes straight away, MP4's after a
    // version and flags.
    std::uint64_t begin = meta.body_at();
    std::uint8_t first[4];
    if (file.read_at(begin, first, 4) == 4 && big_endian(first, 4) == 0) begin += 4;
    const auto keys_box = find_box(file, begin, meta.end(), "keys");
    const auto items = find_box(file, begin, meta.end(), "ilst");
    if (!keys_box || !items) return std::nullopt;
    const auto keys = _body(file, *keys_box, _max_keys);
    if (!keys || keys->size() < 8) return std::nullopt;
    // A version and flags, the count, then each key: its size, a namespace
    // and its name.
    const std::uint64_t count = _number(*keys, 4, 4);
    std::uint64_t index = 0;
    for (std::size_t at = 8, n = 1; n <= count && at + 8 <= keys->size(); ++n) {
        const std::uint64_t size = _number(*keys, at, 4);
        if (size < 8 || size > keys->size() - at) return std::nullopt;
        if (std::string_view(*keys).substr(at + 8, size - 8) == _creation_date_key) {
            index = n;
            break;
        }
        at += size;
    }
    if (index == 0) return std::nullopt;
    const std::string item_type = {static_cast<char>(index >> 24), static_cast<char>(index >> 16),
                                   static_cast<char>(index >> 8), static_cast<char>(index)};
    const auto item = find_box(file, items->body_at(), items->end(), item_type);
    if (!item) return std::nullopt;
    const auto data = find_box(file, item->body_at(), item->end(), "data");
    if (!data) return std::nullopt;
    // The value's type (1, UTF-8 text) and its locale, then the text.
    const auto value = _body(file, *data, _max_text);
    if (!value || value->size() < 8 || _number(*value, 0, 4) != 1) return std::nullopt;
    return _local_clock(std::string_view(*value).substr(8));
}

// The user data's ©day, a QuickTime text: its length, a language, the text.
std::optional<base::TakenTime> _user_data_time(PhotoFile& file, const Box& user_data)
{
    const auto day = find_box(file, user_data.body_at(), user_data.end(), _day_box);
    if (!day) return std::nullopt;
    const auto text = _body(file, *day, _max_text);
    if (!text || text->size() < 4) return std::nullopt;
    const std::uint64_t length = _number(*text, 0, 2);
    if (length > text->size() - 4) return std::nullopt;
    return _local_clock(std::string_view(*text).substr(4, length));
}

}  // namespace

std::optional<base::TakenTime> movie_local_time(PhotoFile& file)
{
    const auto movie = find_box(file, 0, file.size(), "moov");
    if (!movie) return std::nullopt;
    if (const auto meta = find_box(file, movie->body_at(), movie->end(), "meta")) {
        if (auto time = _key_time(file, *meta)) return time;
    }
    if (const auto user_data = find_box(file, movie->body_at(), movie->end(), "udta")) {
        if (auto time = _user_data_time(file, *user_data)) return time;
    }
    return std::nullopt;
}

}  // namespace zolvane::photo_dates
