#include "planning/unique_path.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <functional>
#include <system_error>

#include "planning/entry_status.h"
#include "planning/listing.h"
#include "planning/name_parts.h"
#include "planning/rename_plan.h"
#include "planning/text.h"
#include "planning/unicode_case.h"

#ifndef _WIN32
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zolvane::planning {

namespace {

constexpr std::uint64_t index_bits = 0xFFFF'FFFFu;

}  // namespace


std::string_view NameSet::member(std::uint64_t k) const noexcept
{
    const std::size_t begin = k == 0 ? 0 : ends_[k - 1];
    return std::string_view(text_).substr(begin, ends_[k] - begin);
}

bool NameSet::contains(const HashedName& hashed) const noexcept
{
    if (slots_.empty()) return false;
    const std::string_view name = hashed.name;
    const std::uint64_t hash = hashed.hash;
    const std::uint64_t tag = hash & ~index_bits;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const std::uint64_t slot = slots_[at];
        if (slot == 0) return false;
        if ((slot & ~index_bits) == tag && member((slot & index_bits) - 1) == name) return true;
    }
}

void NameSet::prefetch([[maybe_unused]] const HashedName& name) const noexcept
{
#if defined(__GNUC__) || defined(__clang__)
    if (!slots_.empty()) __builtin_prefetch(&slots_[name.hash & (slots_.size() - 1)]);
#endif
}

void NameSet::place(std::uint64_t hash, std::uint64_t k)
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = (hash & ~index_bits) | (k + 1);
}

void NameSet::rebuild(std::size_t capacity)
{
    slots_.assign(capacity, 0);
    for (std::uint64_t k = 0; k < ends_.size(); ++k) place(std::hash<std::string_view>{}(member(k)), k);
}

void NameSet::insert(const HashedName& name)
{
    if (contains(name)) return;
    // At most half full, so a probe soon meets an empty slot.
    if (2 * (ends_.size() + 1) > slots_.size()) rebuild(std::max<std::size_t>(16, 2 * slots_.size()));
    text_.append(name.name);
    ends_.push_back(text_.size());
    place(name.hash, ends_.size() - 1);
}

void NameSet::reserve(std::size_t count, std::size_t bytes)
{
    ends_.reserve(count);
    if (bytes != 0) text_.reserve(bytes);
    std::size_t capacity = 16;
    while (capacity < 2 * count) capacity *= 2;
    if (capacity > slots_.size()) rebuild(capacity);
}

std::string OccupiedSet::lowered(std::string_view name) const
{
    std::u32string text = decode_text(name);
    for (char32_t& c : text) c = simple_lower(c);
    return encode_text(text);
}

bool OccupiedSet::contains_name(const HashedName& name) const
{
    return rule_ == NameRule::exact ? members_.contains(name) : members_.contains(lowered(name.name));
}

void OccupiedSet::insert_name(const HashedName& name)
{
    if (rule_ == NameRule::exact) {
        members_.insert(name);
    } else {
        members_.insert(lowered(name.name));
    }
}

bool OccupiedSet::contains(const std::filesystem::path& path) const { return contains_name(name_bytes(path)); }

void OccupiedSet::insert(const std::filesystem::path& path) { insert_name(name_bytes(path)); }

std::optional<std::size_t> OccupiedSet::folder_entries(const std::filesystem::path& folder)
{
    if (!folder_entries_) folder_entries_ = count_entries(folder);
    return *folder_entries_;
}

TargetFolder::TargetFolder(const std::filesystem::path& folder, [[maybe_unused]] CheckWay way,
                           const ListedNames* listed)
    : folder_(folder), head_((folder / std::filesystem::path()).native()),
      listed_(way == CheckWay::from_listing ? listed : nullptr)
{
#ifndef _WIN32
    if (way != CheckWay::by_full_path) {
        // A handle for lookups only: it needs no right to read the folder,
        // just as a full path does not. Where none can be had, full paths
        // answer instead.
#ifdef O_PATH
        constexpr int lookup_only = O_PATH;
#else
        constexpr int lookup_only = O_RDONLY;
#endif
        handle_ = ::open(folder.c_str(), lookup_only | O_DIRECTORY | O_CLOEXEC);
    }
#endif
}

TargetFolder::~TargetFolder()
{
#ifndef _WIN32
    if (handle_ >= 0) ::close(handle_);
#endif
}

std::filesystem::path TargetFolder::path_of(std::string_view name) const
{
#ifdef _WIN32
    return folder_ / std::u8string(name.begin(), name.end());
#else
    std::string text = head_;
    text.append(name);
    return std::filesystem::path(std::move(text));
#endif
}

void TargetFolder::prefetch(const HashedName& name) const noexcept
{
    if (listed_ != nullptr) listed_->prefetch(name);
}

bool TargetFolder::has_entry(const HashedName& hashed) const
{
    const std::string_view name = hashed.name;
#ifndef _WIN32
    // A full path too long for the system fails where the name alone would
    // not; such names go the long way, so they fail as they always did.
    if (handle_ >= 0 && head_.size() + name.size() < PATH_MAX) {
        // A name longer than the system takes fails its lookup; the listing
        // cannot hold it, so only the lookup tells.
        if (listed_ != nullptr && name.size() <= NAME_MAX) {
            switch (listed_->lookup(hashed)) {
            case ListedNames::Answer::absent: return false;
            case ListedNames::Answer::present: return true;
            case ListedNames::Answer::ask_the_disk: break;
            }
        }
        char buffer[PATH_MAX];
        name.copy(buffer, name.size());
        buffer[name.size()] = '\0';
        struct stat st;
        if (::fstatat(handle_, buffer, &st, 0) == 0) return true;
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR || err == ELOOP) return false;
        throw FileSystemError(std::generic_category().message(err), path_of(name));
    }
#endif
    return entry_kind(path_of(name)) != EntryKind::absent;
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

std::filesystem::path _safe_unique_path(const std::filesystem::path& target, OccupiedSet& occupied)
{
    const TargetFolder folder(target.parent_path(), CheckWay::by_full_path);
    const std::string wanted = name_bytes(target);
    std::string name = unique_name(HashedName(wanted), folder, occupied);
    if (name == wanted) return target;
    return folder.path_of(name);
}

}  // namespace zolvane::planning
