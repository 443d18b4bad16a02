#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/table_memory.h"
#include "planning/hashed_name.h"

namespace zolvane::planning {

// Names as one text, found by their hash: a plan of a million targets holds
// no string object per name.
class NameSet {
public:
    [[nodiscard]] bool contains(const HashedName& name) const noexcept;
    [[nodiscard]] bool contains(std::string_view name) const { return contains(HashedName(name)); }
    void insert(const HashedName& name);
    void insert(std::string_view name) { insert(HashedName(name)); }
    // Starts loading where `name` would be found, for a lookup a little later.
    void prefetch(const HashedName& name) const noexcept;
    void reserve(std::size_t count, std::size_t bytes = 0);
    [[nodiscard]] std::size_t size() const noexcept { return _ends.size(); }

private:
    [[nodiscard]] std::string_view member(std::uint64_t k) const noexcept;
    void rebuild(std::size_t capacity);
    void place(std::uint64_t hash, std::uint64_t k);

    TableText<char> _text;
    TableVector<std::size_t> _ends;  // member k ends here in _text
    // Per slot: the hash's upper half, then the member's index + 1 (0 where
    // empty). Comparing the hash halves first spares reading the names.
    TableVector<std::uint64_t> _slots;
};

}  // namespace zolvane::planning
