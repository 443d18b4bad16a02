/*
 * Walks ISO base media boxes by their headers. box_at reads one header and checks that the box
 * fits inside its parent's end. find_box steps from each box to the next box's start until a type
 * matches, giving up after _max_boxes boxes.
 */
#include "photo_dates/bmff_boxes.h"

#include <algorithm>

namespace zolvane::photo_dates {
namespace {

constexpr int _max_boxes = 4096;

}  // namespace

std::uint64_t big_endian(const std::uint8_t* bytes, int count)
{
    std::uint64_t n = 0;
    for (int i = 0; i < count; ++i) n = (n << 8) | bytes[i];
    return n;
}

std::optional<Box> box_at(PhotoFile& file, std::uint64_t at, std::uint64_t end)
{
    std::uint8_t bytes[16];
    // Fewer than 8 bytes before `end`, or a short read, means there is no box here.
    if (at >= end || end - at < 8 || file.read_at(at, bytes, 8) != 8) return std::nullopt;
    Box box;
    box.at = at;
    box.header = 8;
    box.size = big_endian(bytes, 4);
    if (box.size == 1) {
        // A size of 1 means a 64-bit size follows the type, which makes the header 16 bytes.
        if (end - at < 16 || file.read_at(at + 8, bytes + 8, 8) != 8) return std::nullopt;
        box.size = big_endian(bytes + 8, 8);
        box.header = 16;
    } else if (box.size == 0) {
        box.size = end - at;  // the last box, running to the end
    }
    // A size smaller than its own header, or one reaching past `end`, is refused.
    if (box.size < box.header || box.size > end - at) return std::nullopt;
    std::copy(bytes + 4, bytes + 8, box.type_bytes);
    return box;
}

std::optional<Box> find_box(PhotoFile& file, std::uint64_t begin, std::uint64_t end, std::string_view type)
{
    for (int visited = 0; begin < end && visited < _max_boxes; ++visited) {
        const auto box = box_at(file, begin, end);
        if (!box) return std::nullopt;
        if (box->type() == type) return box;
        begin = box->end();
    }
    return std::nullopt;
}

}  // namespace zolvane::photo_dates
