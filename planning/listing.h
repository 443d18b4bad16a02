#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/table_memory.h"
#include "planning/file_order.h"
#include "planning/name_rule.h"
#include "planning/plan_control.h"
#include "planning/hashed_name.h"
#include "planning/name_set.h"

namespace zolvane::planning {

// A leading dot, or a hidden flag or attribute where the platform has one.
[[nodiscard]] bool _is_hidden_file(const std::filesystem::path& path);

// The folder's visible regular files (links followed), not descending, sorted
// by `order`.
[[nodiscard]] std::vector<std::filesystem::path> _list_visible_files(const std::filesystem::path& folder,
                                                                     NameRule rule = platform_name_rule(),
                                                                     ListingOrder order = ListingOrder::name);

// How the listing learns what it needs. The first way of each is the quick
// one; the second does the same work the long way and exists so that tests
// can hold the two against each other.
enum class EntryTypeWay {
    from_listing,          // the type the listing reports; a status read only for links and unknown types
    status_of_each_entry,  // a status read for every entry, as if the listing reported no type
};
enum class OrderWay {
    bytes_where_utf8,  // UTF-8 bytes sort in code-point order; decoded only where a name is not UTF-8
    code_points,       // every name decoded before sorting
};
struct ListingWays {
    EntryTypeWay entry_type = EntryTypeWay::from_listing;
    OrderWay order = OrderWay::bytes_where_utf8;
    bool keep_names = false;  // keep ListedNames where the file system allows
    // Not a way but the order asked for; the planner sets it from its
    // settings.
    ListingOrder sorted_by = ListingOrder::name;
};

class FolderListing;
// `control`, when given, hears of the entries found and can stop the listing
// with PlanStopped.
[[nodiscard]] FolderListing list_folder(const std::filesystem::path& folder, NameRule rule, ListingWays ways,
                                        const PlanControl* control = nullptr);

// Every name a folder held when it was listed, so that whether a name is
// taken there can be answered without asking the disk once more. Kept only
// where the file system compares names byte for byte, as the lookup of a
// name would: ext2/3/4, btrfs and tmpfs, in a folder that neither folds
// case nor is encrypted.
class ListedNames {
public:
    enum class Answer { absent, present, ask_the_disk };
    [[nodiscard]] Answer lookup(const HashedName& name) const noexcept
    {
        if (!_all.contains(name)) return Answer::absent;
        return _needs_status.contains(name) ? Answer::ask_the_disk : Answer::present;
    }
    void prefetch(const HashedName& name) const noexcept { _all.prefetch(name); }

private:
    friend FolderListing list_folder(const std::filesystem::path&, NameRule, ListingWays, const PlanControl*);
    NameSet _all;
    NameSet _needs_status;  // links and entries of unknown type: what they point to decides
};

// The visible regular files of a folder as names (UTF-8 bytes, as the
// system gives them on POSIX), in listing order.
class FolderListing {
public:
    [[nodiscard]] std::size_t size() const noexcept { return _files.size(); }
    [[nodiscard]] std::string_view name(std::size_t k) const noexcept
    {
        return std::string_view(_names).substr(_files[k].at, _files[k].length);
    }
    [[nodiscard]] std::size_t name_bytes() const noexcept { return _names.size(); }
    // The files in a new order: `positions` holds each file's present
    // position, in the order wanted, each at most once; a file left out is
    // no longer listed, though its name stays in listed_names().
    void reorder(const std::vector<std::size_t>& positions)
    {
        TableVector<File> files;
        files.reserve(_files.size());
        for (const std::size_t k : positions) files.push_back(_files[k]);
        _files = std::move(files);
    }
    // Every entry the folder held, "." and ".." not counted.
    [[nodiscard]] std::size_t entries() const noexcept { return _entries; }
    // Absent where the file system may judge names otherwise than by their bytes.
    [[nodiscard]] const std::optional<ListedNames>& listed_names() const noexcept { return _listed_names; }

private:
    friend FolderListing list_folder(const std::filesystem::path&, NameRule, ListingWays, const PlanControl*);
    struct File {
        std::size_t at;
        std::size_t length;
    };
    TableText<char> _names;
    TableVector<File> _files;
    std::size_t _entries = 0;
    std::optional<ListedNames> _listed_names;
};

// What _list_visible_files lists, without a path per file.
[[nodiscard]] inline FolderListing list_folder(const std::filesystem::path& folder, NameRule rule,
                                               ListingOrder order = ListingOrder::name)
{
    return list_folder(folder, rule, ListingWays{.sorted_by = order});
}

// The number of entries in the folder, "." and ".." not counted; absent when
// it cannot be listed.
[[nodiscard]] std::optional<std::size_t> count_entries(const std::filesystem::path& folder);

}  // namespace zolvane::planning
