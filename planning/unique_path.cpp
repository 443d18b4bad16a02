#include "planning/unique_path.h"

#include <cerrno>
#include <system_error>

#include "planning/entry_status.h"
#include "planning/listing.h"
#include "planning/name_parts.h"
#include "planning/rename_plan.h"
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

std::optional<std::size_t> OccupiedSet::folder_entries(const std::filesystem::path& folder)
{
    if (!folder_entries_) folder_entries_ = count_entries(folder);
    return *folder_entries_;
}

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
    std::size_t refused = 1;  // the target itself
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
        // Each distinct name refused is an entry or a member, so past their
        // sum the checks are not telling the truth about these names. A
        // folder that cannot be listed gives no count; its answers stand.
        if (++refused > occupied.size()) {
            const auto entries = occupied.folder_entries(folder);
            if (entries && refused > occupied.size() + *entries) {
                throw FileSystemError(std::generic_category().message(EEXIST), candidate);
            }
        }
    }
}

}  // namespace zolvane::planning
