#pragma once

#include <cstdint>
#include <filesystem>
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
    [[nodiscard]] NameRule rule() const noexcept { return rule_; }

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
};

// A path in the target's folder that is neither in the set nor on disk: the
// target itself, or the first free 'stem(i)ext' for i = 1, 2, ... The caller
// adds the result to the set.
[[nodiscard]] std::filesystem::path _safe_unique_path(const std::filesystem::path& target,
                                                      OccupiedSet& occupied);

}  // namespace zolvane::planning
