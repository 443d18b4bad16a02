#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "planning/name_rule.h"

namespace zolvane::planning {

// The targets already given out while one plan is built. Members are compared
// by name under the rule: exactly, or after lower-casing both.
class OccupiedSet {
public:
    explicit OccupiedSet(NameRule rule = platform_name_rule()) : rule_(rule) {}

    [[nodiscard]] bool contains(const std::filesystem::path& path) const;
    void insert(const std::filesystem::path& path);
    void reserve(std::size_t count) { members_.reserve(count); }
    [[nodiscard]] std::size_t size() const noexcept { return members_.size(); }
    [[nodiscard]] NameRule rule() const noexcept { return rule_; }

    // How many entries the target folder holds; absent where it cannot be
    // listed. Given by the planner when it has just listed that folder, else
    // counted once, when a search first needs it.
    [[nodiscard]] std::optional<std::size_t> folder_entries(const std::filesystem::path& folder);
    void set_folder_entries(std::optional<std::size_t> count) { folder_entries_ = count; }

    // For each wanted target, the first number not yet known to be taken.
    // Members are never removed and the disk is read as it stood, so a
    // candidate once found taken stays taken while this set lives; the search
    // may resume there instead of counting from 1 again.
    std::unordered_map<std::string, std::uint64_t>& next_numbers() noexcept { return next_numbers_; }

private:
    [[nodiscard]] std::string key_of(const std::filesystem::path& path) const;

    NameRule rule_;
    std::unordered_set<std::string> members_;
    std::unordered_map<std::string, std::uint64_t> next_numbers_;
    std::optional<std::optional<std::size_t>> folder_entries_;
};

// A path in the target's folder that is neither in the set nor on disk: the
// target itself, or the first free 'stem(i)ext' for i = 1, 2, ... The caller
// adds the result to the set. A search that has been refused more names than
// the folder has entries plus the names in the set can only be misled (a
// check that answers for another path), so it throws FileSystemError with
// the text of an existing entry instead of searching on.
[[nodiscard]] std::filesystem::path _safe_unique_path(const std::filesystem::path& target,
                                                      OccupiedSet& occupied);

}  // namespace zolvane::planning
