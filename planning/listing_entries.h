#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/table_memory.h"

// The listing's own pieces, shared by the files that read, filter and order
// a folder's entries; no one else includes this.
namespace zolvane::planning::listing_detail {

// The type the listing reported for an entry, unknown where it reported none.
enum class EntryType : unsigned char { unknown, regular, link, other };

// Every entry of a folder as it was read: its name in one shared text, and
// the type the listing reported.
struct RawEntry {
    // The name's first 16 bytes, big end first and padded with zeros (no
    // name holds a zero byte), so most comparisons need not read the names.
    std::uint64_t head;
    std::uint64_t head_rest;
    std::size_t at;
    std::uint32_t length;
    EntryType type;
#ifdef _WIN32
    std::uint64_t write_time = 0;  // the search gives it with the name, in FILETIME's ticks
#endif
};

// A file's last modification, to the precision the system keeps.
struct ModifiedTime {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
    auto operator<=>(const ModifiedTime&) const = default;
};

[[nodiscard]] inline std::uint64_t big_end_first(std::string_view bytes)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        value = (value << 8) | (i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u);
    }
    return value;
}

struct RawListing {
    TableText<char> names;
    TableVector<RawEntry> entries;

    std::string_view name(const RawEntry& e) const { return std::string_view(names).substr(e.at, e.length); }
    void add(std::string_view name, EntryType type)
    {
        entries.push_back({big_end_first(name), big_end_first(name.size() > 8 ? name.substr(8) : std::string_view()),
                           names.size(), static_cast<std::uint32_t>(name.size()), type});
        names.append(name);
    }
    // The name without reading the shared text where it fits in the head.
    void append_name(const RawEntry& e, TableText<char>& out) const
    {
        if (e.length > 16) {
            out.append(name(e));
            return;
        }
        for (std::uint32_t i = 0; i < e.length; ++i) {
            const std::uint64_t word = i < 8 ? e.head : e.head_rest;
            out.push_back(static_cast<char>(word >> (56 - 8 * (i % 8))));
        }
    }
    static bool has_leading_dot(const RawEntry& e) { return (e.head >> 56) == '.'; }
    bool less_by_bytes(const RawEntry& a, const RawEntry& b) const
    {
        if (a.head != b.head) return a.head < b.head;
        if (a.head_rest != b.head_rest) return a.head_rest < b.head_rest;
        // Equal first 16 bytes: a name that ends within them is a prefix of the other.
        if (a.length <= 16 || b.length <= 16) return a.length < b.length;
        return name(a).substr(16) < name(b).substr(16);
    }
};

}  // namespace zolvane::planning::listing_detail
