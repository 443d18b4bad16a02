/*
 * Turns the system's names and texts into UTF-8 for display and shortens long ones. shown_text
 * keeps valid UTF-8 as it is and otherwise walks code points, putting `replacement` for each byte
 * that could not be decoded. On Windows shown_name decodes UTF-16 by hand; elsewhere it hands the
 * bytes to shown_text. elided_middle measures text in UTF-16 units against message_text_limit and
 * keeps whole code points at both ends around an ellipsis.
 */
#include "faces/shown_text.h"

#include <vector>

#include "base/text.h"

namespace zolvane::faces {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// The bytes decode_text could not read come back as U+DC80..U+DCFF.
constexpr bool is_stray_byte(char32_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

#ifdef _WIN32
void append_code_point(std::string& out, char32_t c)
{
    const char32_t one[1] = {c};
    out += base::encode_text(std::u32string_view(one, 1));
}
#endif

// A code point above 0xFFFF needs a surrogate pair, so it counts as two units.
std::size_t utf16_units(char32_t c) { return c > 0xFFFF ? 2 : 1; }

}  // namespace

std::string shown_text(std::string_view utf8)
{
    if (utf8.starts_with(byte_order_mark)) {
        utf8.remove_prefix(byte_order_mark.size());
    }
    // Valid UTF-8 is returned unchanged once the byte order mark has been dropped.
    if (base::is_utf8(utf8)) {
        return std::string(utf8);
    }
    std::string out;
    out.reserve(utf8.size() + 8);
    while (!utf8.empty()) {
        const std::string_view before = utf8;
        const char32_t c = base::take_code_point(utf8);
        if (is_stray_byte(c)) {
            out += replacement;
        } else {
            // A cleanly decoded code point is copied as its own bytes, measured by how far
            // take_code_point advanced the view.
            out.append(before.data(), before.size() - utf8.size());
        }
    }
    return out;
}

std::string shown_name(RenamePlan::native_view name)
{
#ifdef _WIN32
    // UTF-16 as the system keeps it; a lone surrogate cannot be written in UTF-8.
    std::string out;
    out.reserve(name.size() + name.size() / 2);
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Cast through char16_t so the unit reads as 0..0xFFFF whatever the native character type.
        const char32_t unit = static_cast<char16_t>(name[i]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < name.size()) {
            const char32_t low = static_cast<char16_t>(name[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // A high surrogate followed by a low one makes one code point. D83D DE00 gives
                // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                append_code_point(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            out += replacement;
        } else {
            append_code_point(out, unit);
        }
    }
    return out;
#else
    return shown_text(name);
#endif
}

std::string shown_name(const std::filesystem::path& path)
{
    return shown_name(RenamePlan::native_view(path.filename().native()));
}

std::string shown_path(const std::filesystem::path& path) { return shown_name(RenamePlan::native_view(path.native())); }

std::string elided_middle(std::string_view utf8)
{
    std::vector<char32_t> code_points;
    std::size_t units = 0;
    for (std::string_view rest = utf8; !rest.empty();) {
        code_points.push_back(base::take_code_point(rest));
        units += utf16_units(code_points.back());
    }
    if (units <= message_text_limit) {
        return std::string(utf8);
    }
    // As many whole characters as fit into half the room in front, and into
    // what is left but the ellipsis behind.
    const std::size_t head_room = message_text_limit / 2;
    // The ellipsis takes one unit, so with a limit of 512, 256 units go in front and 255 behind.
    const std::size_t tail_room = message_text_limit - head_room - 1;
    std::size_t head = 0;
    for (std::size_t used = 0; head < code_points.size() && used + utf16_units(code_points[head]) <= head_room;
         ++head) {
        used += utf16_units(code_points[head]);
    }
    std::size_t tail = code_points.size();
    // The tail stops at head, so the two ends never overlap.
    for (std::size_t used = 0; tail > head && used + utf16_units(code_points[tail - 1]) <= tail_room; --tail) {
        used += utf16_units(code_points[tail - 1]);
    }
    std::u32string shown(code_points.begin(), code_points.begin() + static_cast<std::ptrdiff_t>(head));
    shown += U'\u2026';
    shown.append(code_points.begin() + static_cast<std::ptrdiff_t>(tail), code_points.end());
    return base::encode_text(shown);
}

}  // namespace zolvane::faces
