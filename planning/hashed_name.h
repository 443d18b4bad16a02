#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace zolvane::planning {

// A name with its hash, computed once for the several tables that look the
// same name up.
struct HashedName {
    explicit HashedName(std::string_view n) : name(n), hash(std::hash<std::string_view>{}(n)) {}
    HashedName(std::string_view n, std::uint64_t h) : name(n), hash(h) {}
    std::string_view name;
    std::uint64_t hash;
};

}  // namespace zolvane::planning
