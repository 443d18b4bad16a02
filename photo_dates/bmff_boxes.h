#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "photo_dates/photo_file.h"

namespace zolvane::photo_dates {

// A box of an ISO base media file (MP4, QuickTime, HEIF), read from the file
// by its header alone.
struct Box {
    std::uint64_t at = 0;
    std::uint64_t header = 0;  // 8, or 16 with a 64-bit size
    std::uint64_t size = 0;    // header included
    char type_bytes[4] = {};

    [[nodiscard]] std::string_view type() const { return {type_bytes, 4}; }
    [[nodiscard]] std::uint64_t body_at() const { return at + header; }
    [[nodiscard]] std::uint64_t end() const { return at + size; }
};

// The box at `at`; none when its header cannot be read or it would reach past
// `end`, the end of the box or file it lies in.
[[nodiscard]] std::optional<Box> box_at(PhotoFile& file, std::uint64_t at, std::uint64_t end);

// The first box of `type` among those from `begin` to `end`, a few thousand
// at most, so that a damaged file of empty boxes costs little.
[[nodiscard]] std::optional<Box> find_box(PhotoFile& file, std::uint64_t begin, std::uint64_t end,
                                          std::string_view type);

// `count` bytes (at most 8) at `bytes` as a big-endian number.
[[nodiscard]] std::uint64_t big_endian(const std::uint8_t* bytes, int count);

}  // namespace zolvane::photo_dates
