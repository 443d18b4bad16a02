#pragma once

#include <cstddef>
#include <vector>

#include "base/taken_time.h"
#include "planning/listing.h"
#include "planning/listing_entries.h"
#include "planning/name_rule.h"

namespace zolvane::planning {

// Whether moment `a` comes before `b`, to the millisecond.
[[nodiscard]] bool taken_earlier(const base::TakenTime& a, const base::TakenTime& b) noexcept;

// The files in the order of the moments they were taken, oldest first;
// equal moments keep the order they had. `moments` holds each file's moment
// in the listing's order, and is put in the new order with the files.
void reorder_by_taken(FolderListing& files, std::vector<base::TakenTime>& moments);

namespace listing_detail {

// Sorts the entries by name, naturally or else code point by code point, as
// `ways.sorted_by` and `rule` ask; the order by time modified starts from the
// order by name.
void sort_entries(RawListing& listing, NameRule rule, ListingWays ways);

// The files' positions by time modified, oldest first. `times` holds them in
// name order, which settles their ties.
[[nodiscard]] std::vector<std::size_t> positions_by_time(const std::vector<ModifiedTime>& times);

}  // namespace listing_detail
}  // namespace zolvane::planning
