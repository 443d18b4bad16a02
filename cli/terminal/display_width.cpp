#include "cli/terminal/terminal.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/text.h"

namespace zolvane::terminal {
namespace {

using Range = std::pair<char32_t, char32_t>;

// East Asian Wide and Fullwidth: the CJK scripts and their punctuation, the
// Hangul syllables, the full-width forms and the emoji that terminals draw in
// two cells. Sorted, for a binary search.
constexpr std::array<Range, 24> wide{{
    {0x1100, 0x115F}, {0x231A, 0x231B}, {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},   {0x23F3, 0x23F3},
    {0x25FD, 0x25FE}, {0x2614, 0x2615}, {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF}, {0xA960, 0xA97F}, {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
}};

// Marks drawn on the character before them, and the invisible joiners.
constexpr std::array<Range, 8> zero_width{{
    {0x0300, 0x036F},
    {0x0483, 0x0489},
    {0x0591, 0x05BD},
    {0x1AB0, 0x1AFF},
    {0x1DC0, 0x1DFF},
    {0x200B, 0x200F},
    {0x20D0, 0x20FF},
    {0xFE00, 0xFE0F},
}};

template <std::size_t n>
bool in(const std::array<Range, n>& ranges, char32_t c)
{
    const auto it = std::upper_bound(ranges.begin(), ranges.end(), c,
                                     [](char32_t value, const Range& range) { return value < range.first; });
    return it != ranges.begin() && c <= std::prev(it)->second;
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// What a code point is shown as on one line.
char32_t shown_as(char32_t c)
{
    if (is_control(c)) return U'?';
    if (c >= 0xD800 && c <= 0xDFFF) return 0xFFFD;  // a byte that is not UTF-8
    return c;
}

int columns_of(char32_t c)
{
    if (in(zero_width, c)) return 0;
    return in(wide, c) ? 2 : 1;
}

}  // namespace

int display_width(std::string_view utf8)
{
    int width = 0;
    while (!utf8.empty()) width += columns_of(shown_as(base::take_code_point(utf8)));
    return width;
}

std::string fitted_to_width(std::string_view utf8, int columns)
{
    std::u32string shown;
    int width = 0;
    while (!utf8.empty()) {
        const char32_t c = shown_as(base::take_code_point(utf8));
        const int w = columns_of(c);
        if (width + w > columns) break;
        width += w;
        shown += c;
    }
    return base::encode_text(shown);
}

}  // namespace zolvane::terminal
