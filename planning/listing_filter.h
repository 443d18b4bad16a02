#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "planning/listing.h"
#include "planning/listing_entries.h"
#include "planning/listing_pace.h"
#include "planning/listing_platform.h"

namespace zolvane::planning {

class FileFilter;
// Only the files `filter` keeps stay in `files`, in their order. The folder's
// other names stay where the listing holds them, so they stay taken.
void keep_filtered(FolderListing& files, const FileFilter& filter);

// The files a plan takes part in, by their names: patterns separated by ';'
// (white space around each ignored, empty ones skipped), '*' for any run of
// characters and '?' for one, matched against the whole name regardless of
// case, on every system alike. A pattern behind '!' leaves out what it
// matches. Without a pattern that keeps, every file is kept that no
// exclusion leaves out.
class FileFilter {
public:
    // Throws PlanError(bad_filter) with the pattern that is not one, as it
    // was written: a '!' with nothing behind it.
    explicit FileFilter(std::string_view text);

    // No pattern at all: every file is kept, and nothing need be matched.
    [[nodiscard]] bool keeps_all() const noexcept { return _keep.empty() && _leave.empty(); }
    // `name` as the listing holds it (UTF-8 bytes).
    [[nodiscard]] bool keeps(std::string_view name) const;

private:
    friend void keep_filtered(FolderListing& files, const FileFilter& filter);
    // `keys` is scratch, handed in so that a listing's names share it.
    [[nodiscard]] bool _keeps(std::string_view name, std::vector<std::u32string>& keys) const;
    // One character's case key, or a wildcard: '*' and '?' are never keys,
    // as every key is an upper-case mapping.
    struct Pattern {
        std::vector<std::u32string> keys;
        // The same in upper-case bytes where the pattern is all ASCII, for
        // the names that are: matched byte by byte, without a key per
        // character.
        std::optional<std::string> ascii;
    };
    std::vector<Pattern> _keep;
    std::vector<Pattern> _leave;
};

}  // namespace zolvane::planning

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
