#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zolvane::base {

// Names and typed texts are worked on as code points. Bytes that are not
// valid UTF-8 become U+DC80..U+DCFF and encode back to the same byte, so a
// name survives the round trip unchanged whatever it holds.
[[nodiscard]] std::u32string decode_text(std::string_view bytes);
[[nodiscard]] std::string encode_text(std::u32string_view text);
// True when every byte belongs to a well-formed UTF-8 sequence, so that
// decode_text gives no U+DC80..U+DCFF.
[[nodiscard]] bool is_utf8(std::string_view bytes) noexcept;
// The first code point of `bytes` as decode_text reads it, taken off the
// front, so that a name is read one code point at a time with nothing
// allocated. `bytes` must not be empty.
[[nodiscard]] char32_t take_code_point(std::string_view& bytes) noexcept;

// `n` in decimal, padded on the left with zeros to at least `width` digits.
[[nodiscard]] std::u32string decimal_text(std::uint64_t n, std::size_t width = 0);

[[nodiscard]] bool is_white_space(char32_t c) noexcept;
[[nodiscard]] std::u32string_view trim(std::u32string_view text) noexcept;

}  // namespace zolvane::base
