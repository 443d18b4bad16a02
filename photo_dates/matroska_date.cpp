#include "photo_dates/matroska_date.h"

#include <algorithm>
#include <string_view>

#include "photo_dates/bmff_boxes.h"

namespace zolvane::photo_dates {
namespace {

constexpr std::uint32_t _ebml_id = 0x1A45DFA3;
constexpr std::uint32_t _doc_type_id = 0x4282;
constexpr std::uint32_t _segment_id = 0x18538067;
constexpr std::uint32_t _info_id = 0x1549A966;
constexpr std::uint32_t _date_utc_id = 0x4461;
constexpr std::uint32_t _cluster_id = 0x1F43B675;
// The information comes among the segment's first few elements (seek heads,
// voids, tags); a damaged file of tiny elements costs no more than this.
constexpr int _max_elements = 256;
// From 1970-01-01 to 2001-01-01, DateUTC's epoch, in milliseconds.
constexpr std::int64_t _ms_from_1970_to_2001 = 978307200000;

// An element's header: its ID, then its size, each a variable-length number
// whose first byte's leading zeros count the bytes that follow.
struct Element {
    std::uint32_t id = 0;
    std::uint64_t body_at = 0;
    std::uint64_t size = 0;
    bool unknown_size = false;  // all ones: the element runs to its parent's end

    [[nodiscard]] std::uint64_t end() const { return body_at + size; }
};

int _length_of(std::uint8_t first)
{
    int length = 1;
    for (std::uint8_t mask = 0x80; mask != 0 && (first & mask) == 0; mask >>= 1) ++length;
    return length;
}

// The element at `at`; none when its header is damaged or it would reach past
// `end`. An element of unknown size is given as running to `end`.
std::optional<Element> _element_at(PhotoFile& file, std::uint64_t at, std::uint64_t end)
{
    std::uint8_t bytes[12];
    if (at >= end) return std::nullopt;
    const std::size_t got = file.read_at(at, bytes, static_cast<std::size_t>(std::min<std::uint64_t>(end - at, 12)));
    if (got < 2) return std::nullopt;
    const int id_length = _length_of(bytes[0]);
    if (id_length > 4 || static_cast<std::size_t>(id_length) >= got) return std::nullopt;
    const int size_length = _length_of(bytes[id_length]);
    if (size_length > 8 || static_cast<std::size_t>(id_length + size_length) > got) return std::nullopt;
    Element element;
    element.id = static_cast<std::uint32_t>(big_endian(bytes, id_length));
    const std::uint64_t marker = 1ull << (7 * size_length);
    const std::uint64_t size = big_endian(bytes + id_length, size_length) & (marker - 1);
    element.body_at = at + id_length + size_length;
    element.unknown_size = size == marker - 1;
    element.size = element.unknown_size ? end - element.body_at : size;
    if (element.size > end - element.body_at) return std::nullopt;
    return element;
}

// The first element of `id` among those from `begin` to `end`, stopping at
// `stop` or at an element of unknown size.
std::optional<Element> _find_element(PhotoFile& file, std::uint64_t begin, std::uint64_t end, std::uint32_t id,
                                     std::uint32_t stop = 0)
{
    for (int visited = 0; begin < end && visited < _max_elements; ++visited) {
        const auto element = _element_at(file, begin, end);
        if (!element || (stop != 0 && element->id == stop)) return std::nullopt;
        if (element->id == id) return element;
        if (element->unknown_size) return std::nullopt;
        begin = element->end();
    }
    return std::nullopt;
}

}  // namespace

bool is_matroska(PhotoFile& file)
{
    const auto header = _element_at(file, 0, file.size());
    if (!header || header->id != _ebml_id || header->unknown_size) return false;
    const auto doc_type = _find_element(file, header->body_at, header->end(), _doc_type_id);
    if (!doc_type || doc_type->size > 16) return false;
    char text[16];
    const auto length = static_cast<std::size_t>(doc_type->size);
    if (file.read_at(doc_type->body_at, reinterpret_cast<std::uint8_t*>(text), length) != length) return false;
    std::string_view type(text, length);
    while (!type.empty() && type.back() == '\0') type.remove_suffix(1);
    return type == "matroska" || type == "webm";
}

std::optional<std::int64_t> matroska_created_unix_ms(PhotoFile& file)
{
    const auto header = _element_at(file, 0, file.size());
    if (!header) return std::nullopt;
    const auto segment = _find_element(file, header->end(), file.size(), _segment_id);
    if (!segment) return std::nullopt;
    const auto info = _find_element(file, segment->body_at, segment->end(), _info_id, _cluster_id);
    if (!info || info->unknown_size) return std::nullopt;
    const auto date = _find_element(file, info->body_at, info->end(), _date_utc_id);
    if (!date || date->size == 0 || date->size > 8) return std::nullopt;
    // A signed count of nanoseconds from 2001-01-01 UTC, big-endian.
    std::uint8_t bytes[8];
    const auto length = static_cast<int>(date->size);
    if (file.read_at(date->body_at, bytes, static_cast<std::size_t>(length)) != date->size) return std::nullopt;
    std::uint64_t raw = big_endian(bytes, length);
    if (length < 8 && (bytes[0] & 0x80) != 0) raw |= ~0ull << (8 * length);
    const auto nanoseconds = static_cast<std::int64_t>(raw);
    // Rounded down, so that a moment before 2001 keeps its place.
    std::int64_t milliseconds = nanoseconds / 1000000;
    if (nanoseconds % 1000000 < 0) --milliseconds;
    return milliseconds + _ms_from_1970_to_2001;
}

}  // namespace zolvane::photo_dates
