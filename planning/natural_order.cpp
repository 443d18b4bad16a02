#include "planning/natural_order.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/text.h"
#include "base/unicode_case.h"

namespace zolvane::planning {
namespace {

// The value of the digit that `bytes` starts with, and its length in bytes;
// -1 where it starts with no digit. The fullwidth digits are EF BC 90..99.
int leading_digit(std::string_view bytes, std::size_t& length) noexcept
{
    if (bytes.empty()) return -1;
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    if (b0 >= '0' && b0 <= '9') {
        length = 1;
        return b0 - '0';
    }
    if (b0 == 0xEF && bytes.size() >= 3 && static_cast<unsigned char>(bytes[1]) == 0xBC) {
        const auto b2 = static_cast<unsigned char>(bytes[2]);
        if (b2 >= 0x90 && b2 <= 0x99) {
            length = 3;
            return b2 - 0x90;
        }
    }
    return -1;
}

bool starts_with_digit(std::string_view bytes) noexcept
{
    std::size_t length = 0;
    return leading_digit(bytes, length) >= 0;
}

struct DigitRun {
    std::size_t zeros = 0;        // leading zeros
    std::size_t significant = 0;  // the digits after them
    std::string_view digits;      // the bytes of those
};

// Takes the run of digits at the front of `bytes`.
DigitRun take_digit_run(std::string_view& bytes) noexcept
{
    DigitRun run;
    std::size_t at = 0;
    std::size_t significant_at = 0;
    std::size_t length = 0;
    for (int digit; (digit = leading_digit(bytes.substr(at), length)) >= 0; at += length) {
        if (digit == 0 && run.significant == 0) {
            ++run.zeros;
            significant_at = at + length;
        } else {
            ++run.significant;
        }
    }
    run.digits = bytes.substr(significant_at, at - significant_at);
    bytes.remove_prefix(at);
    return run;
}

// Two runs of as many significant digits, digit by digit.
std::strong_ordering compare_digits(std::string_view a, std::string_view b) noexcept
{
    std::size_t length_a = 0;
    std::size_t length_b = 0;
    while (!a.empty() && !b.empty()) {
        const int digit_a = leading_digit(a, length_a);
        const int digit_b = leading_digit(b, length_b);
        if (digit_a != digit_b) return digit_a <=> digit_b;
        a.remove_prefix(length_a);
        b.remove_prefix(length_b);
    }
    return std::strong_ordering::equal;
}

// A name's key is a text whose bytes, compared in order, compare as
// natural_compare does up to its last step:
//   text code point c:  c + 2 in UTF-8's layout (from 0x02 up; the layout
//                       keeps the order of values and no code is the start
//                       of another)
//   digit run:          0x01, the count of significant digits, then those
//                       digits two to a byte (10 * first + second), an odd
//                       last one alone; runs of one count pair alike
//   end of the name:    0x00
// and then, past the end, the leading zeros of each digit run in turn.
// Counts take one byte below 255 and nine bytes from there (0xFF, then the
// count big end first), which keeps their order too. A key takes at most
// four bytes for each byte of the name, and one more.
class KeyWriter {
public:
    explicit KeyWriter(char* at) : _at(at) {}
    [[nodiscard]] char* end() const { return _at; }

    void byte(unsigned b) { *_at++ = static_cast<char>(b); }

    void count(std::size_t n)
    {
        if (n < 0xFF) {
            byte(static_cast<unsigned>(n));
            return;
        }
        byte(0xFF);
        for (int shift = 56; shift >= 0; shift -= 8) byte(static_cast<unsigned>(std::uint64_t{n} >> shift) & 0xFF);
    }

    void text_code_point(char32_t c)
    {
        const std::uint32_t v = static_cast<std::uint32_t>(c) + 2;
        if (v < 0x80) {
            byte(v);
        } else if (v < 0x800) {
            byte(0xC0 | (v >> 6));
            byte(0x80 | (v & 0x3F));
        } else if (v < 0x10000) {
            byte(0xE0 | (v >> 12));
            byte(0x80 | ((v >> 6) & 0x3F));
            byte(0x80 | (v & 0x3F));
        } else {
            byte(0xF0 | (v >> 18));
            byte(0x80 | ((v >> 12) & 0x3F));
            byte(0x80 | ((v >> 6) & 0x3F));
            byte(0x80 | (v & 0x3F));
        }
    }

    void digit_run(const DigitRun& run)
    {
        byte(0x01);
        count(run.significant);
        std::size_t length = 0;
        for (std::string_view d = run.digits; !d.empty();) {
            const int first = leading_digit(d, length);
            d.remove_prefix(length);
            if (d.empty()) {
                byte(static_cast<unsigned>(first));
                break;
            }
            const int second = leading_digit(d, length);
            d.remove_prefix(length);
            byte(static_cast<unsigned>(10 * first + second));
        }
    }

private:
    char* _at;
};

void write_natural_key(std::string_view name, KeyWriter& key)
{
    for (std::string_view rest = name; !rest.empty();) {
        // Most names are mostly ASCII, which needs neither decoding nor the
        // case tables: up to '}', c + 2 is one byte.
        const auto b = static_cast<unsigned char>(rest[0]);
        if (b < 0x7E && (b < '0' || b > '9')) {
            key.byte((b >= 'A' && b <= 'Z' ? b + 32u : b) + 2u);
            rest.remove_prefix(1);
        } else if (starts_with_digit(rest)) {
            key.digit_run(take_digit_run(rest));
        } else {
            key.text_code_point(base::simple_lower(base::take_code_point(rest)));
        }
    }
    key.byte(0x00);
    // A second reading for the zeros, rather than holding them on the way.
    // It may step byte by byte: a digit's first byte ('0'-'9' or 0xEF) is
    // never within another code point's bytes, as decode_text reads them.
    for (std::string_view rest = name; !rest.empty();) {
        if (starts_with_digit(rest)) {
            key.count(take_digit_run(rest).zeros);
        } else {
            rest.remove_prefix(1);
        }
    }
}

std::uint64_t big_end_first(std::string_view bytes)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        value = (value << 8) | (i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u);
    }
    return value;
}

// A key's first 16 bytes, big end first and padded with zeros, so that most
// comparisons read no more than the entry; the rest of a longer key is kept
// at `at` in a shared text.
struct KeyedName {
    std::uint64_t head;
    std::uint64_t head_rest;
    std::size_t at;
    std::uint32_t length;
    std::uint32_t position;
};

}  // namespace

std::strong_ordering name_compare(std::string_view a, std::string_view b, NameRule rule) noexcept
{
    const auto compare = [](std::string_view x, std::string_view y, bool lowered) {
        while (!x.empty() && !y.empty()) {
            char32_t cx = base::take_code_point(x);
            char32_t cy = base::take_code_point(y);
            if (lowered) cx = base::simple_lower(cx), cy = base::simple_lower(cy);
            if (cx != cy) return cx <=> cy;
        }
        return !x.empty() <=> !y.empty();
    };
    if (rule == NameRule::lower_cased) {
        if (const auto order = compare(a, b, true); order != 0) return order;
    }
    return compare(a, b, false);
}

std::strong_ordering natural_compare(std::string_view a, std::string_view b, NameRule rule) noexcept
{
    const std::string_view whole_a = a;
    const std::string_view whole_b = b;
    std::strong_ordering zeros = std::strong_ordering::equal;
    while (!a.empty() && !b.empty()) {
        const bool digits_a = starts_with_digit(a);
        const bool digits_b = starts_with_digit(b);
        if (digits_a != digits_b) return digits_a ? std::strong_ordering::less : std::strong_ordering::greater;
        if (digits_a) {
            const DigitRun run_a = take_digit_run(a);
            const DigitRun run_b = take_digit_run(b);
            if (run_a.significant != run_b.significant) return run_a.significant <=> run_b.significant;
            if (const auto order = compare_digits(run_a.digits, run_b.digits); order != 0) return order;
            if (zeros == 0) zeros = run_a.zeros <=> run_b.zeros;
        } else {
            const char32_t c_a = base::simple_lower(base::take_code_point(a));
            const char32_t c_b = base::simple_lower(base::take_code_point(b));
            if (c_a != c_b) return c_a <=> c_b;
        }
    }
    if (a.empty() != b.empty()) return a.empty() ? std::strong_ordering::less : std::strong_ordering::greater;
    if (zeros != 0) return zeros;
    return name_compare(whole_a, whole_b, rule);
}

std::vector<std::size_t> natural_positions(std::span<const std::string_view> names, NameRule rule)
{
    // Plain memory rather than the planner's large tables: these live for
    // one sort, too briefly to win back what clearing huge pages costs.
    std::string rests;
    std::vector<KeyedName> keyed;
    keyed.reserve(names.size());
    std::vector<char> buffer;
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (buffer.size() < 4 * names[k].size() + 1) buffer.resize(4 * names[k].size() + 1);
        KeyWriter writer(buffer.data());
        write_natural_key(names[k], writer);
        const std::string_view key(buffer.data(), static_cast<std::size_t>(writer.end() - buffer.data()));
        keyed.push_back({big_end_first(key), big_end_first(key.size() > 8 ? key.substr(8) : std::string_view()),
                         rests.size(), static_cast<std::uint32_t>(key.size()), static_cast<std::uint32_t>(k)});
        if (key.size() > 16) rests.append(key.substr(16));
    }
    std::sort(keyed.begin(), keyed.end(), [&](const KeyedName& a, const KeyedName& b) {
        if (a.head != b.head) return a.head < b.head;
        if (a.head_rest != b.head_rest) return a.head_rest < b.head_rest;
        // Equal first 16 bytes, the padding's zeros included: a key that
        // ends within them is a prefix of the other, or equal to it.
        if (a.length <= 16 || b.length <= 16) {
            if (a.length != b.length) return a.length < b.length;
        } else {
            const std::size_t common = std::min(a.length, b.length) - 16;
            const int order = std::memcmp(rests.data() + a.at, rests.data() + b.at, common);
            if (order != 0) return order < 0;
            if (a.length != b.length) return a.length < b.length;
        }
        const auto order = name_compare(names[a.position], names[b.position], rule);
        return order != 0 ? order < 0 : a.position < b.position;
    });
    std::vector<std::size_t> positions;
    positions.reserve(keyed.size());
    for (const KeyedName& k : keyed) positions.push_back(k.position);
    return positions;
}

}  // namespace zolvane::planning
