#include "planning/listing.h"

#include <cstdint>
#include <string>
#include <vector>

#include "base/joined_name.h"
#include "planning/listing_entries.h"
#include "planning/listing_filter.h"
#include "planning/listing_order.h"
#include "planning/listing_pace.h"
#include "planning/listing_platform.h"

namespace zolvane::planning {

using listing_detail::FolderReading;
using listing_detail::ModifiedTime;
using listing_detail::RawEntry;
using listing_detail::RawListing;

FolderListing list_folder(const std::filesystem::path& folder, NameRule rule, ListingWays ways,
                          const PlanControl* control)
{
    listing_detail::ListingPace pace(control);
    FolderReading reading(folder);
    RawListing listing = reading.read_all(pace);
    FolderListing result;
    if (ways.keep_names && reading.compares_bytes()) {
        ListedNames& names = result._listed_names.emplace();
        names._all.reserve(listing.entries.size(), listing.names.size());
        // Each name's place is fetched a few names ahead: the table is read
        // at random, and waiting for each place in turn took most of the time.
        constexpr std::size_t ahead = 8;
        std::uint64_t hashes[ahead] = {};
        const auto& entries = listing.entries;
        for (std::size_t k = 0; k < entries.size() + ahead; ++k) {
            if (k >= ahead) {
                const RawEntry& entry = entries[k - ahead];
                names._all.insert(HashedName(listing.name(entry), hashes[k % ahead]));
                if (entry.type == listing_detail::EntryType::link || entry.type == listing_detail::EntryType::unknown) {
                    names._needs_status.insert(listing.name(entry));
                }
            }
            if (k < entries.size()) {
                const HashedName coming(listing.name(entries[k]));
                names._all.prefetch(coming);
                hashes[k % ahead] = coming.hash;
            }
        }
    }
    listing_detail::sort_entries(listing, rule, ways);
    result._entries = listing.entries.size();
    result._files.reserve(listing.entries.size());
    result._names.reserve(listing.names.size());
    const bool timed = ways.sorted_by == ListingOrder::modified;
    std::vector<ModifiedTime> times;
    if (timed) times.reserve(listing.entries.size());
    // The names again, now in order, so that planning reads them front to back.
    listing_detail::keep_visible_files(reading, listing, ways, pace, [&](const RawEntry& entry, ModifiedTime time) {
        result._files.push_back({result._names.size(), entry.length});
        listing.append_name(entry, result._names);
        if (timed) times.push_back(time);
    });
    if (!timed) return result;

    // The times are known only now, read in name order, which settles their
    // ties; the names are laid out anew in the order by time.
    const std::vector<std::size_t> positions = listing_detail::positions_by_time(times);
    TableText<char> names;
    names.reserve(result._names.size());
    TableVector<FolderListing::File> files;
    files.reserve(result._files.size());
    for (const std::size_t k : positions) {
        files.push_back({names.size(), result._files[k].length});
        names.append(result.name(k));
    }
    result._names = std::move(names);
    result._files = std::move(files);
    return result;
}

std::vector<std::filesystem::path> _list_visible_files(const std::filesystem::path& folder, NameRule rule,
                                                       ListingOrder order)
{
    const FolderListing listing = list_folder(folder, rule, order);
    std::vector<std::filesystem::path> files;
    files.reserve(listing.size());
    for (std::size_t k = 0; k < listing.size(); ++k) files.push_back(base::joined_name(folder, listing.name(k)));
    return files;
}

}  // namespace zolvane::planning
