/*
 * Converts between UTF-8 bytes and code points so that any byte string survives the round trip. A
 * strict validator accepts only shortest-form sequences up to U+10FFFF that lie outside the
 * surrogates. Each byte it rejects becomes U+DC00 plus that byte, and encode_text writes those
 * escapes back as single raw bytes. take_code_point is the one-step reader that decode_text loops
 * over, and is_utf8 runs the same validator without building output.
 */
#include "base/text.h"

namespace zolvane::base {
namespace {

// Rejected bytes are always 0x80..0xFF, so their escapes fall in U+DC80..U+DCFF. No well-formed
// sequence decodes to a surrogate, so an escape never collides with a real character.
constexpr char32_t escape_base = 0xDC00;

bool is_continuation(unsigned char b) noexcept { return (b & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence at the start of `s`, or 0.
std::size_t valid_sequence(std::string_view s, char32_t& out) noexcept
{
    // Reads s[0] unchecked, so the view must not be empty.
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) {
        out = b0;
        return 1;
    }
    std::size_t len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    // The lead byte fixes the length, its payload bits and the smallest value allowed for that
    // length. For example, C3 A9 gives cp = 0x03, then (0x03 << 6) | 0x29 = 0xE9. Lead bytes C0,
    // C1 and F5..FF reach the last branch and are rejected.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input is invalid, so only its lead byte is escaped.
    if (s.size() < len) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (!is_continuation(b)) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    out = cp;
    return len;
}

void append_utf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

char32_t take_code_point(std::string_view& bytes) noexcept
{
    char32_t cp = 0;
    std::size_t len = valid_sequence(bytes, cp);
    if (len == 0) {
        // Only one byte is consumed on failure, so decoding picks up again at the next byte: FF 41
        // gives U+DCFF, then 'A'.
        cp = escape_base + static_cast<unsigned char>(bytes[0]);
        len = 1;
    }
    bytes.remove_prefix(len);
    return cp;
}

std::u32string decode_text(std::string_view bytes)
{
    std::u32string out;
    // Each byte yields at most one code point, so the byte count bounds the output.
    out.reserve(bytes.size());
    while (!bytes.empty()) out += take_code_point(bytes);
    return out;
}

bool is_utf8(std::string_view bytes) noexcept
{
    while (!bytes.empty()) {
        if (static_cast<unsigned char>(bytes.front()) < 0x80) {
            bytes.remove_prefix(1);
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = valid_sequence(bytes, cp);
        if (len == 0) return false;
        bytes.remove_prefix(len);
    }
    return true;
}

std::string encode_text(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) {
        // Only the escape range turns back into one raw byte; for example, U+DCE9 writes the byte
        // 0xE9.
        if (cp >= escape_base + 0x80 && cp <= escape_base + 0xFF) {
            out += static_cast<char>(cp - escape_base);
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // Any other lone surrogate cannot come from a name; keep it
            // visible rather than writing bytes that are not UTF-8.
            append_utf8(out, 0xFFFD);
        } else {
            append_utf8(out, cp);
        }
    }
    return out;
}

std::u32string decimal_text(std::uint64_t n, std::size_t width)
{
    std::u32string digits;
    // The do-while gives "0" for n = 0. Digits are collected least significant first: n = 42 with
    // width 5 gives "24", padded to "24000", reversed to "00042".
    do {
        digits += static_cast<char32_t>(U'0' + n % 10);
        n /= 10;
    } while (n != 0);
    if (digits.size() < width) digits.append(width - digits.size(), U'0');
    return {digits.rbegin(), digits.rend()};
}

bool is_white_space(char32_t c) noexcept
{
    // Below 0x21, only TAB..CR, 0x1C..0x1F and the space count as white space.
    if (c <= 0x20) return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20);
    switch (c) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return c >= 0x2000 && c <= 0x200A;
    }
}

// The result views the caller's storage and must not outlive it; text that is all white space
// gives an empty view.
std::u32string_view trim(std::u32string_view text) noexcept
{
    while (!text.empty() && is_white_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_white_space(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace zolvane::base
