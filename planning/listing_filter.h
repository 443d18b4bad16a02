#pragma once

#include "planning/listing.h"
#include "planning/listing_entries.h"
#include "planning/listing_pace.h"
#include "planning/listing_platform.h"

namespace zolvane::planning::listing_detail {

// Hands `keep` each entry that is a visible regular file (links followed),
// in the listing's order, with its time modified where the files are listed
// by it. Hidden is a leading dot, or a hidden flag or attribute where the
// platform has one.
template <typename Keep>
void keep_visible_files(FolderReading& folder, const RawListing& listing, ListingWays ways, ListingPace& pace,
                        Keep keep)
{
    const bool timed = ways.sorted_by == ListingOrder::modified;
    for (const RawEntry& entry : listing.entries) {
        pace.check();
        if (!folder.is_regular_file(listing, entry, ways.entry_type, timed)) continue;
        if (RawListing::has_leading_dot(entry) || folder.has_hidden_flag()) continue;
        keep(entry, timed ? folder.modified() : ModifiedTime{});
    }
}

}  // namespace zolvane::planning::listing_detail
