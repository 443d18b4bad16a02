#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/table_memory.h"
#include "planning/hashed_name.h"
#include "planning/name_set.h"
#include "planning/name_rule.h"
#include "planning/target_folder.h"

namespace zolvane::planning {

// The targets already given out while one plan is built. Members are compared
// by name under the rule: exactly, or after lower-casing both.
class OccupiedSet {
public:
    explicit OccupiedSet(NameRule rule = platform_name_rule()) : _rule(rule) {}

    [[nodiscard]] bool contains(const std::filesystem::path& path) const;
    void insert(const std::filesystem::path& path);
    // The same by the name's bytes (UTF-8 on Windows).
    [[nodiscard]] bool contains_name(const HashedName& name) const;
    [[nodiscard]] bool contains_name(std::string_view name) const { return contains_name(HashedName(name)); }
    void insert_name(const HashedName& name);
    void insert_name(std::string_view name) { insert_name(HashedName(name)); }
    void prefetch_name(const HashedName& name) const noexcept
    {
        if (_rule == NameRule::exact) _members.prefetch(name);
    }
    void reserve(std::size_t count, std::size_t bytes = 0) { _members.reserve(count, bytes); }
    [[nodiscard]] std::size_t size() const noexcept { return _members.size(); }
    [[nodiscard]] NameRule rule() const noexcept { return _rule; }
    // Whether the rule holds `a` and `b` for one name.
    [[nodiscard]] bool same_name(std::string_view a, std::string_view b) const
    {
        return a == b || (_rule == NameRule::lower_cased && lowered(a) == lowered(b));
    }

    // For each wanted target, the first number not yet known to be taken.
    // Members are never removed and the disk is read as it stood, so a
    // candidate once found taken stays taken while this set lives; the search
    // may resume there instead of counting from 1 again.
    std::unordered_map<std::string, std::uint64_t>& next_numbers() noexcept { return _next_numbers; }

    // How many entries the target folder holds; absent where it cannot be
    // listed. Given by the planner when it has just listed that folder, else
    // counted once, when a search first needs it.
    [[nodiscard]] std::optional<std::size_t> folder_entries(const std::filesystem::path& folder);
    void set_folder_entries(std::optional<std::size_t> count) { _folder_entries = count; }

private:
    [[nodiscard]] std::string lowered(std::string_view name) const;

    NameRule _rule;
    NameSet _members;
    std::unordered_map<std::string, std::uint64_t> _next_numbers;
    std::optional<std::optional<std::size_t>> _folder_entries;
};

// The name of a target that is neither in the set nor on disk: `wanted`
// itself, or the first free 'stem(i)ext' for i = 1, 2, ... The caller adds
// the result to the set. A search that has been refused more names than the
// folder has entries plus the names in the set can only be misled (a check
// that answers for another path), so it throws FileSystemError with the text
// of an existing entry instead of searching on.
[[nodiscard]] std::string unique_name(const HashedName& wanted, const TargetFolder& folder, OccupiedSet& occupied);

// Whether `name` is one that unique_name may give for `wanted`: `wanted`
// itself or 'stem(i)ext' for some i >= 1, as it writes i.
[[nodiscard]] bool is_form_of(std::string_view name, std::string_view wanted);

// The same for a full target path, each name checked by its full path.
[[nodiscard]] std::filesystem::path _safe_unique_path(const std::filesystem::path& target, OccupiedSet& occupied);

}  // namespace zolvane::planning
