/*
 * Keeps a set of names with open addressing and linear probing over a slot table whose size is a
 * power of two. Names lie back to back in _text, and _ends marks where each one stops. insert
 * skips names the set already holds, grows the table so that it stays at most half full, and then
 * appends the name and places its slot. No call removes a member.
 */
#include "planning/name_set.h"

#include <algorithm>
#include <functional>

namespace zolvane::planning {

namespace {

// A slot's low 32 bits hold the member's index + 1, so that index + 1 must fit in 32 bits.
constexpr std::uint64_t index_bits = 0xFFFF'FFFFu;

}  // namespace

std::string_view NameSet::member(std::uint64_t k) const noexcept
{
    // Member 0 starts at offset 0, and member k starts where member k - 1 ends.
    const std::size_t begin = k == 0 ? 0 : _ends[k - 1];
    return std::string_view(_text).substr(begin, _ends[k] - begin);
}

bool NameSet::contains(const HashedName& hashed) const noexcept
{
    if (_slots.empty()) return false;
    const std::string_view name = hashed.name;
    const std::uint64_t hash = hashed.hash;
    const std::uint64_t tag = hash & ~index_bits;
    const std::size_t mask = _slots.size() - 1;
    // Masking stands in for a modulo only because the size is 16 doubled; the loop ends because at
    // least half the slots stay empty.
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const std::uint64_t slot = _slots[at];
        if (slot == 0) return false;
        // The upper halves of the hashes are compared first, and the name is read only when they
        // match.
        if ((slot & ~index_bits) == tag && member((slot & index_bits) - 1) == name) return true;
    }
}

void NameSet::prefetch([[maybe_unused]] const HashedName& name) const noexcept
{
#if defined(__GNUC__) || defined(__clang__)
    if (!_slots.empty()) __builtin_prefetch(&_slots[name.hash & (_slots.size() - 1)]);
#endif
}

void NameSet::place(std::uint64_t hash, std::uint64_t k)
{
    const std::size_t mask = _slots.size() - 1;
    std::size_t at = hash & mask;
    while (_slots[at] != 0) at = (at + 1) & mask;
    _slots[at] = (hash & ~index_bits) | (k + 1);
}

void NameSet::rebuild(std::size_t capacity)
{
    _slots.assign(capacity, 0);
    // Each member is rehashed with std::hash of its bytes, while lookups probe from HashedName's
    // hash, so the two must agree.
    for (std::uint64_t k = 0; k < _ends.size(); ++k) place(std::hash<std::string_view>{}(member(k)), k);
}

void NameSet::insert(const HashedName& name)
{
    if (contains(name)) return;
    // At most half full, so a probe soon meets an empty slot.
    if (2 * (_ends.size() + 1) > _slots.size()) rebuild(std::max<std::size_t>(16, 2 * _slots.size()));
    _text.append(name.name);
    _ends.push_back(_text.size());
    place(name.hash, _ends.size() - 1);
}

void NameSet::reserve(std::size_t count, std::size_t bytes)
{
    _ends.reserve(count);
    if (bytes != 0) _text.reserve(bytes);
    std::size_t capacity = 16;
    while (capacity < 2 * count) capacity *= 2;
    if (capacity > _slots.size()) rebuild(capacity);
}

}  // namespace zolvane::planning
