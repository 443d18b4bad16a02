#include "planning/unique_path.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <functional>
#include <system_error>

#include "base/text.h"
#include "base/unicode_case.h"
#include "planning/file_system_error.h"
#include "planning/listing.h"
#include "planning/name_parts.h"

namespace zolvane::planning {

std::string OccupiedSet::lowered(std::string_view name) const
{
    std::u32string text = base::decode_text(name);
    for (char32_t& c : text) c = base::simple_lower(c);
    return base::encode_text(text);
}

bool OccupiedSet::contains_name(const HashedName& name) const
{
    return _rule == NameRule::exact ? _members.contains(name) : _members.contains(lowered(name.name));
}

void OccupiedSet::insert_name(const HashedName& name)
{
    if (_rule == NameRule::exact) {
        _members.insert(name);
    } else {
        _members.insert(lowered(name.name));
    }
}

bool OccupiedSet::contains(const std::filesystem::path& path) const { return contains_name(name_bytes(path)); }

void OccupiedSet::insert(const std::filesystem::path& path) { insert_name(name_bytes(path)); }

std::optional<std::size_t> OccupiedSet::folder_entries(const std::filesystem::path& folder)
{
    if (!_folder_entries) _folder_entries = count_entries(folder);
    return *_folder_entries;
}

std::string unique_name(const HashedName& hashed, const TargetFolder& folder, OccupiedSet& occupied)
{
    const auto is_taken = [&](const HashedName& name) {
        return occupied.contains_name(name) || folder.has_entry(name);
    };
    const std::string_view wanted = hashed.name;
    if (!is_taken(hashed)) return std::string(wanted);

    const auto [stem, extension] = split_stem_ext_bytes(wanted);

    // Keyed by the exact name: under the Windows rule 'A.TXT' and 'a.txt'
    // try differently spelled candidates, which the disk may judge apart.
    std::uint64_t& next = occupied.next_numbers().try_emplace(std::string(wanted), 1).first->second;
    std::size_t refused = 1;  // the target itself
    std::string candidate;
    for (std::uint64_t i = next;; ++i) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, i).ptr;
        candidate.assign(stem).append(1, '(').append(digits, end).append(1, ')').append(extension);
        if (!is_taken(HashedName(candidate))) {
            // Not i + 1: only the caller's insert makes this candidate taken.
            next = i;
            return candidate;
        }
        // Each distinct name refused is an entry or a member, so past their
        // sum the checks are not telling the truth about these names. A
        // folder that cannot be listed gives no count; its answers stand.
        if (++refused > occupied.size()) {
            const auto entries = occupied.folder_entries(folder.folder());
            if (entries && refused > occupied.size() + *entries) {
                throw FileSystemError(std::generic_category().message(EEXIST), folder.path_of(candidate));
            }
        }
    }
}

bool is_form_of(std::string_view name, std::string_view wanted)
{
    if (name == wanted) return true;
    const auto [stem, extension] = split_stem_ext_bytes(wanted);
    if (name.size() < stem.size() + extension.size() + 3 || !name.starts_with(stem) || !name.ends_with(extension)) {
        return false;
    }
    const std::string_view number = name.substr(stem.size(), name.size() - stem.size() - extension.size());
    if (number.front() != '(' || number.back() != ')') return false;
    const std::string_view digits = number.substr(1, number.size() - 2);
    // unique_name writes no leading zero, and counts from 1.
    return digits.front() >= '1' && digits.front() <= '9' &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::filesystem::path _safe_unique_path(const std::filesystem::path& target, OccupiedSet& occupied)
{
    const TargetFolder folder(target.parent_path(), CheckWay::by_full_path);
    const std::string wanted = name_bytes(target);
    std::string name = unique_name(HashedName(wanted), folder, occupied);
    if (name == wanted) return target;
    return folder.path_of(name);
}

}  // namespace zolvane::planning
