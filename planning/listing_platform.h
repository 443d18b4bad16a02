#pragma once

#include <filesystem>
#include <memory>

#include "planning/listing.h"
#include "planning/listing_entries.h"
#include "planning/listing_pace.h"

namespace zolvane::planning::listing_detail {

// A folder open for listing, by the system's own calls. What differs by
// system lives in listing_posix.cpp and listing_windows.cpp.
class FolderReading {
public:
    // Throws FileSystemError where the folder cannot be opened.
    explicit FolderReading(const std::filesystem::path& folder);
    ~FolderReading();
    FolderReading(const FolderReading&) = delete;
    FolderReading& operator=(const FolderReading&) = delete;

    // Every entry the folder holds, "." and ".." left out. Throws
    // FileSystemError where the folder cannot be read.
    [[nodiscard]] RawListing read_all(ListingPace& pace);

    // Whether a lookup in this folder finds a name exactly by its bytes, so
    // that the names listed tell what a lookup would.
    [[nodiscard]] bool compares_bytes() const;

    // Whether the entry is a regular file, links followed. `timed` says that
    // a file kept will be asked its time. A failure that means the entry is
    // not there reads as no file; any other throws FileSystemError.
    [[nodiscard]] bool is_regular_file(const RawListing& listing, const RawEntry& entry, EntryTypeWay way, bool timed);
    // Of the entry last found a regular file: whether the system marks it
    // hidden, and when it was last modified.
    [[nodiscard]] bool has_hidden_flag();
    [[nodiscard]] ModifiedTime modified();

private:
    struct System;  // what the system's calls keep between entries
    std::unique_ptr<System> _system;
};

}  // namespace zolvane::planning::listing_detail
