#pragma once

namespace zolvane::planning {

// The orders a folder's files can be listed in.
enum class ListingOrder {
    name,      // code point by code point, after simple_lower under the lower-cased rule
    natural,   // natural_compare: numbers by value, case aside
    modified,  // the oldest modification first, to the precision the system keeps; equal times by name
    // The moment each photo was taken, oldest first, equal moments by name.
    // The listing itself knows no moments and lists by name; the planner
    // reads them and orders the files anew (reorder_by_taken).
    taken,
};

}  // namespace zolvane::planning
