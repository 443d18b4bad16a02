/*
 * Pulls the raw date and sub-second texts out of a TIFF-structured Exif block. Tiff holds the
 * bytes and the byte order read from the header. It answers whether a range lies inside, what
 * number sits at an offset, and which entry a directory has for a tag. exif_date_texts reads the
 * first directory, then follows its pointer entry into the Exif directory, filling each text it
 * finds and leaving the rest empty.
 */
#include "photo_dates/exif_dates.h"

#include <cstdint>

namespace zolvane::photo_dates {
namespace {

constexpr std::uint16_t _exif_pointer = 0x8769;
constexpr std::uint16_t _original = 0x9003;
constexpr std::uint16_t _digitized = 0x9004;
constexpr std::uint16_t _original_subsecond = 0x9291;
constexpr std::uint16_t _digitized_subsecond = 0x9292;

constexpr std::uint16_t _ascii = 2;
constexpr std::uint16_t _long = 4;
constexpr std::uint16_t _undefined = 7;
constexpr std::uint16_t _ifd = 13;

class Tiff {
public:
    explicit Tiff(std::string_view bytes) : _bytes(bytes) {}

    bool read_header(std::uint32_t& first_directory)
    {
        if (_bytes.size() < 8) return false;
        // "II" marks little-endian bytes, "MM" keeps the big-endian default, and anything else is
        // not TIFF.
        if (_bytes.starts_with("II")) {
            _big_endian = false;
        } else if (!_bytes.starts_with("MM")) {
            return false;
        }
        // The TIFF number 42 must follow; only then is the first directory's offset stored,
        // through the comma operator.
        return number(2, 2) == 42 && (first_directory = number(4, 4), true);
    }

    // The entry for `tag` in the directory at `at`: its type, count and
    // where its value lies (in the entry itself when it fits in four bytes).
    struct Entry {
        std::uint16_t type = 0;
        std::uint32_t count = 0;
        std::uint32_t value_at = 0;
    };
    std::optional<Entry> find(std::uint32_t at, std::uint16_t tag) const
    {
        if (!fits(at, 2)) return std::nullopt;
        const std::uint32_t entries = number(at, 2);
        // The whole table of 12-byte entries must lie inside before any entry is read; the product
        // is taken in 64 bits so that a large count cannot wrap.
        if (!fits(at + 2, std::uint64_t{entries} * 12)) return std::nullopt;
        for (std::uint32_t i = 0; i < entries; ++i) {
            const std::uint32_t entry = at + 2 + i * 12;
            if (number(entry, 2) != tag) continue;
            Entry found{static_cast<std::uint16_t>(number(entry + 2, 2)), number(entry + 4, 4), entry + 8};
            // A text longer than four bytes lies where the entry points.
            if ((found.type == _ascii || found.type == _undefined) && found.count > 4) {
                found.value_at = number(entry + 8, 4);
            }
            return found;
        }
        return std::nullopt;
    }

    // A text entry up to its first NUL; empty when it is none or lies outside.
    std::string text(const std::optional<Entry>& entry) const
    {
        // If the stated count does not fit inside the bytes, the text is empty rather than cut
        // short.
        if (!entry || (entry->type != _ascii && entry->type != _undefined) || !fits(entry->value_at, entry->count)) {
            return {};
        }
        std::string_view value = _bytes.substr(entry->value_at, entry->count);
        return std::string(value.substr(0, value.find('\0')));
    }

    [[nodiscard]] bool fits(std::uint64_t at, std::uint64_t count) const
    {
        // Written as count <= size - at after checking at <= size, so no sum can wrap.
        return at <= _bytes.size() && count <= _bytes.size() - at;
    }

    [[nodiscard]] std::uint32_t number(std::uint32_t at, int width) const
    {
        std::uint32_t n = 0;
        for (int i = 0; i < width; ++i) {
            // Big-endian takes bytes in order and little-endian back to front, so bytes 2A 00 give
            // 42 under "II".
            const auto byte = static_cast<std::uint8_t>(_bytes[at + (_big_endian ? i : width - 1 - i)]);
            n = (n << 8) | byte;
        }
        return n;
    }

private:
    std::string_view _bytes;
    bool _big_endian = true;
};

}  // namespace

std::optional<ExifDateTexts> exif_date_texts(std::string_view tiff)
{
    Tiff structure(tiff);
    std::uint32_t first = 0;
    // If the first directory's count does not fit, there are no texts at all; a later lookup that
    // fails only leaves its text empty.
    if (!structure.read_header(first) || !structure.fits(first, 2)) return std::nullopt;
    ExifDateTexts texts;
    texts.first_original = structure.text(structure.find(first, _original));
    texts.first_original_subsecond = structure.text(structure.find(first, _original_subsecond));
    const auto pointer = structure.find(first, _exif_pointer);
    // The pointer must be a single LONG or IFD value; otherwise only the first directory's texts
    // are returned.
    if (!pointer || (pointer->type != _long && pointer->type != _ifd) || pointer->count != 1 ||
        !structure.fits(pointer->value_at, 4)) {
        return texts;
    }
    const std::uint32_t exif = structure.number(pointer->value_at, 4);
    if (!structure.fits(exif, 2)) return texts;
    texts.original = structure.text(structure.find(exif, _original));
    texts.original_subsecond = structure.text(structure.find(exif, _original_subsecond));
    texts.digitized = structure.text(structure.find(exif, _digitized));
    texts.digitized_subsecond = structure.text(structure.find(exif, _digitized_subsecond));
    return texts;
}

}  // namespace zolvane::photo_dates
