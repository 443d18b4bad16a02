#include "planning/unique_path.h"

#include "planning/entry_status.h"
#include "planning/name_parts.h"
#include "planning/text.h"
#include "planning/unicode_case.h"

namespace zolvane::planning {
namespace {

bool is_taken(const std::filesystem::path& path, const OccupiedSet& occupied)
{
    return occupied.contains(path) || entry_kind(path) != EntryKind::absent;
}

}  // namespace

std::string OccupiedSet::key_of(const std::filesystem::path& path) const
{
    if (rule_ == NameRule::exact) return name_bytes(path);
    std::u32string name = name_of(path);
    for (char32_t& c : name) c = simple_lower(c);
    return encode_text(name);
}

bool OccupiedSet::contains(const std::filesystem::path& path) const
{
    return members_.contains(key_of(path));
}

void OccupiedSet::insert(const std::filesystem::path& path) { members_.insert(key_of(path)); }

std::filesystem::path _safe_unique_path(const std::filesystem::path& target,
                                        OccupiedSet& occupied)
{
    if (!is_taken(target, occupied)) return target;

    const std::filesystem::path folder = target.parent_path();
    const auto [stem, extension] = _split_stem_ext(target);
    // Keyed by the exact name: under the Windows rule 'A.TXT' and 'a.txt'
    // try differently spelled candidates, which the disk may judge apart.
    const std::string wanted = name_bytes(target);
    std::uint64_t& next = occupied.next_numbers().try_emplace(wanted, 1).first->second;
    for (std::uint64_t i = next;; ++i) {
        std::u32string name = stem;
        name += U'(';
        name += decimal_text(i);
        name += U')';
        name += extension;
        std::filesystem::path candidate = join_name(folder, name);
        if (!is_taken(candidate, occupied)) {
            // Not i + 1: only the caller's insert makes this candidate taken.
            next = i;
            return candidate;
        }
    }
}

}  // namespace zolvane::planning
