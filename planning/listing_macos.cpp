#include "planning/listing_posix.h"

namespace zolvane::planning::listing_detail {

// APFS and HFS+ may fold case or normalise names, folder by folder; the
// listing's names are not taken to answer for a lookup there.
bool folder_compares_bytes(int) { return false; }

}  // namespace zolvane::planning::listing_detail
