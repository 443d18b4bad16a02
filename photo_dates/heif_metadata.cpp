#include "photo_dates/heif_metadata.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "photo_dates/bmff_boxes.h"

namespace zolvane::photo_dates {
namespace {

// A meta box lists and locates items; a phone's, with its tiles, takes a
// few KiB.
constexpr std::uint64_t _max_meta = 4 * 1024 * 1024;
constexpr std::uint64_t _max_item = 4 * 1024 * 1024;

// Reads big-endian numbers from the front of a box's body; once anything is
// missing, every later read gives 0 and ok() is false.
class Reader {
public:
    explicit Reader(std::string_view bytes) : _bytes(bytes) {}

    [[nodiscard]] bool ok() const { return _ok; }
    [[nodiscard]] std::string_view rest() const { return _ok ? _bytes : std::string_view(); }

    std::uint64_t number(int width)
    {
        if (!_ok || _bytes.size() < static_cast<std::size_t>(width)) {
            _ok = false;
            return 0;
        }
        const std::uint64_t n = big_endian(reinterpret_cast<const std::uint8_t*>(_bytes.data()), width);
        _bytes.remove_prefix(width);
        return n;
    }
    std::string_view take(std::size_t count)
    {
        if (!_ok || _bytes.size() < count) {
            _ok = false;
            return {};
        }
        const std::string_view taken = _bytes.substr(0, count);
        _bytes.remove_prefix(count);
        return taken;
    }

private:
    std::string_view _bytes;
    bool _ok = true;
};

// Calls `each(type, body)` for the boxes laid end to end in `bytes`, until
// it returns false or the boxes run out or are damaged.
template <class Each>
void _for_each_box(std::string_view bytes, Each&& each)
{
    Reader reader(bytes);
    while (reader.ok() && !reader.rest().empty()) {
        std::uint64_t size = reader.number(4);
        const std::string_view type = reader.take(4);
        std::uint64_t header = 8;
        if (size == 1) {
            size = reader.number(8);
            header = 16;
        } else if (size == 0) {
            size = header + reader.rest().size();
        }
        if (!reader.ok() || size < header) return;
        const std::string_view body = reader.take(static_cast<std::size_t>(size - header));
        if (!reader.ok() || !each(type, body)) return;
    }
}

// A text up to its NUL, which must be there.
std::optional<std::string_view> _text_to_nul(Reader& reader)
{
    const std::string_view rest = reader.rest();
    const auto nul = rest.find('\0');
    if (!reader.ok() || nul == std::string_view::npos) return std::nullopt;
    reader.take(nul + 1);
    return rest.substr(0, nul);
}

struct ItemIds {
    std::optional<std::uint32_t> exif, xmp;
};

// The IDs of the first Exif item and the first XMP item in an iinf box. A
// packet the writer compressed is passed over.
ItemIds _metadata_items(std::string_view iinf)
{
    Reader reader(iinf);
    const auto version = reader.number(1);
    reader.number(3);
    reader.number(version == 0 ? 2 : 4);  // the count; the boxes tell it too
    ItemIds found;
    _for_each_box(reader.rest(), [&](std::string_view type, std::string_view infe) {
        if (type != "infe") return true;
        Reader entry(infe);
        const auto entry_version = entry.number(1);
        entry.number(3);
        if (entry_version < 2) return true;  // no item types before version 2
        const auto id = static_cast<std::uint32_t>(entry.number(entry_version == 2 ? 2 : 4));
        entry.number(2);  // protection
        const std::string_view item_type = entry.take(4);
        if (!entry.ok()) return true;
        if (item_type == "Exif" && !found.exif) found.exif = id;
        if (item_type == "mime" && !found.xmp && _text_to_nul(entry)) {  // past the item's name
            const auto content_type = _text_to_nul(entry);
            const auto encoding = entry.rest().empty() ? std::optional<std::string_view>("") : _text_to_nul(entry);
            if (content_type == "application/rdf+xml" && encoding == "") found.xmp = id;
        }
        return !found.exif || !found.xmp;
    });
    return found;
}

struct Location {
    std::uint64_t method = 0;  // 0: in the file; 1: in the meta box's idat
    std::uint64_t base = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> extents;  // offset, length
};

// Where an iloc box puts the item `id`.
std::optional<Location> _item_location(std::string_view iloc, std::uint32_t id)
{
    Reader reader(iloc);
    const auto version = reader.number(1);
    reader.number(3);
    const auto sizes = reader.number(1);
    const int offset_size = static_cast<int>(sizes >> 4), length_size = static_cast<int>(sizes & 0xF);
    const auto more_sizes = reader.number(1);
    const int base_size = static_cast<int>(more_sizes >> 4);
    const int index_size = version == 1 || version == 2 ? static_cast<int>(more_sizes & 0xF) : 0;
    for (const int size : {offset_size, length_size, base_size, index_size}) {
        if (size != 0 && size != 4 && size != 8) return std::nullopt;
    }
    const auto items = reader.number(version < 2 ? 2 : 4);
    for (std::uint64_t i = 0; i < items && reader.ok(); ++i) {
        Location location;
        const auto item = reader.number(version < 2 ? 2 : 4);
        if (version == 1 || version == 2) location.method = reader.number(2) & 0xF;
        reader.number(2);  // data reference
        location.base = reader.number(base_size);
        const auto extents = reader.number(2);
        for (std::uint64_t e = 0; e < extents && reader.ok(); ++e) {
            reader.number(index_size);
            const auto offset = reader.number(offset_size);
            location.extents.emplace_back(offset, reader.number(length_size));
        }
        if (reader.ok() && item == id) return location;
    }
    return std::nullopt;
}

// The bytes of the item `id`, from the file or from the meta box's idat;
// none when its location is missing or leads outside.
std::optional<std::string> _item_bytes(PhotoFile& file, std::string_view iloc, std::string_view idat, std::uint32_t id)
{
    const auto location = _item_location(iloc, id);
    if (!location || location->method > 1) return std::nullopt;
    std::string item;
    for (const auto& [offset, length] : location->extents) {
        // A length of 0 would mean "to the end": no metadata item is that.
        if (length == 0 || length > _max_item - item.size()) return std::nullopt;
        const std::uint64_t at = location->base + offset;
        if (location->method == 1) {
            if (at > idat.size() || length > idat.size() - at) return std::nullopt;
            item.append(idat.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(length)));
            continue;
        }
        const std::size_t old_size = item.size();
        item.resize(old_size + static_cast<std::size_t>(length));
        if (file.read_at(at, reinterpret_cast<std::uint8_t*>(item.data()) + old_size,
                         static_cast<std::size_t>(length)) != length) {
            return std::nullopt;
        }
    }
    return item;
}

// The TIFF structure in an Exif item, past the item's own four bytes that
// say where it starts (some writers put "Exif\0\0" between).
std::string _tiff_in(std::string_view item)
{
    Reader reader(item);
    const auto skip = reader.number(4);
    if (!reader.ok() || skip > reader.rest().size()) return {};
    return std::string(reader.rest().substr(static_cast<std::size_t>(skip)));
}

}  // namespace

std::optional<HeifMetadata> heif_metadata(PhotoFile& file)
{
    const auto first = box_at(file, 0, file.size());
    if (!first || first->type() != "ftyp") return std::nullopt;
    const auto meta = find_box(file, first->end(), file.size(), "meta");
    if (!meta || meta->size - meta->header < 4 || meta->size - meta->header > _max_meta) return std::nullopt;
    std::string meta_body(static_cast<std::size_t>(meta->size - meta->header), '\0');
    if (file.read_at(meta->body_at(), reinterpret_cast<std::uint8_t*>(meta_body.data()), meta_body.size()) !=
        meta_body.size()) {
        return std::nullopt;
    }

    std::string_view iinf, iloc, idat;
    _for_each_box(std::string_view(meta_body).substr(4), [&](std::string_view type, std::string_view body) {
        if (type == "iinf") iinf = body;
        if (type == "iloc") iloc = body;
        if (type == "idat") idat = body;
        return true;
    });
    const ItemIds ids = _metadata_items(iinf);
    HeifMetadata found;
    if (ids.exif) {
        if (const auto item = _item_bytes(file, iloc, idat, *ids.exif)) found.exif = _tiff_in(*item);
    }
    if (ids.xmp) {
        if (auto item = _item_bytes(file, iloc, idat, *ids.xmp)) found.xmp = std::move(*item);
    }
    return found;
}

}  // namespace zolvane::photo_dates
