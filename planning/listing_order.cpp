/*
 * Sorts a listing's files by moment taken, or its entries by name (naturally, by bytes or by
 * decoded code points), or gives their positions by time modified with name order breaking ties.
 * Each sort orders index positions and then rebuilds the vectors from them, so a file's side data
 * can follow the same order.
 */
#include "planning/listing_order.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>
#include <tuple>

#include "base/text.h"
#include "base/unicode_case.h"
#include "planning/natural_order.h"

namespace zolvane::planning {
bool taken_earlier(const base::TakenTime& a, const base::TakenTime& b) noexcept
{
    // Tuples compare field by field, so a smaller month wins whatever the day, and milliseconds
    // decide only between otherwise equal moments.
    return std::tie(a.year, a.month, a.day, a.hour, a.minute, a.second, a.millisecond) <
           std::tie(b.year, b.month, b.day, b.hour, b.minute, b.second, b.millisecond);
}

void reorder_by_taken(FolderListing& files, std::vector<base::TakenTime>& moments)
{
    std::vector<std::size_t> positions(files.size());
    for (std::size_t k = 0; k < positions.size(); ++k) positions[k] = k;
    // stable_sort keeps equal moments in their listing order; sorting positions rather than files
    // lets the moments follow the same order.
    std::stable_sort(positions.begin(), positions.end(),
                     [&](std::size_t a, std::size_t b) { return taken_earlier(moments[a], moments[b]); });
    files.reorder(positions);
    std::vector<base::TakenTime> sorted;
    sorted.reserve(moments.size());
    // moments is read by old position here, so the new vector is built aside and only then
    // replaces it.
    for (const std::size_t k : positions) sorted.push_back(moments[k]);
    moments = std::move(sorted);
}

namespace listing_detail {

// UTF-8 keeps the code-point order in its bytes, so names are decoded only
// where the rule lower-cases them or one of them is not UTF-8 (its bytes
// stand for U+DC80..U+DCFF, which sort elsewhere).
void sort_entries(RawListing& listing, NameRule rule, ListingWays ways)
{
    auto& entries = listing.entries;
    if (ways.sorted_by == ListingOrder::natural) {
        std::vector<std::string_view> names(entries.size());
        for (std::size_t k = 0; k < entries.size(); ++k) names[k] = listing.name(entries[k]);
        TableVector<RawEntry> sorted;
        sorted.reserve(entries.size());
        // natural_positions gives indices into names, which line up one for one with entries.
        for (const std::size_t k : natural_positions(names, rule)) sorted.push_back(entries[k]);
        entries = std::move(sorted);
        return;
    }
    const OrderWay way = ways.order;
    // Raw bytes are used only when no name is lower-cased and every name is valid UTF-8; one
    // invalid name sends every name through decoding.
    const bool by_bytes =
        way == OrderWay::bytes_where_utf8 && rule == NameRule::exact &&
        std::all_of(entries.begin(), entries.end(), [&](const RawEntry& e) { return base::is_utf8(listing.name(e)); });
    if (by_bytes) {
        std::sort(entries.begin(), entries.end(),
                  [&](const RawEntry& a, const RawEntry& b) { return listing.less_by_bytes(a, b); });
        return;
    }
    std::vector<std::u32string> keys(entries.size());
    for (std::size_t k = 0; k < entries.size(); ++k) {
        keys[k] = base::decode_text(listing.name(entries[k]));
        if (rule == NameRule::lower_cased) {
            // Only the key is lower-cased; the exact decoded names still break ties in the
            // comparison below.
            for (char32_t& c : keys[k]) c = base::simple_lower(c);
        }
    }
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Under the Windows rule two names may compare equal; the exact names
    // then decide, so the order never depends on the order of the listing.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return keys[a] != keys[b]
                   ? keys[a] < keys[b]
                   : base::decode_text(listing.name(entries[a])) < base::decode_text(listing.name(entries[b]));
    });
    TableVector<RawEntry> sorted;
    sorted.reserve(entries.size());
    for (std::size_t k : order) sorted.push_back(entries[k]);
    entries = std::move(sorted);
}

std::vector<std::size_t> positions_by_time(const std::vector<ModifiedTime>& times)
{
    std::vector<std::size_t> positions(times.size());
    std::iota(positions.begin(), positions.end(), std::size_t{0});
    std::sort(positions.begin(), positions.end(),
              [&](std::size_t a, std::size_t b) { return times[a] != times[b] ? times[a] < times[b] : a < b; });
    return positions;
}

}  // namespace listing_detail
}  // namespace zolvane::planning
