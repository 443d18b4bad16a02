#include "planning/listing.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "planning/entry_status.h"
#include "planning/name_parts.h"
#include "planning/rename_plan.h"
#include "planning/text.h"
#include "planning/unicode_case.h"

#ifndef _WIN32
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace zolvane::planning {
namespace {

struct Entry {
    std::u32string key;  // what the order compares: the name, lower-cased under the Windows rule
    std::string bytes;   // the name as the system gives it
};

void sort_entries(std::vector<Entry>& entries, NameRule rule)
{
    for (Entry& entry : entries) {
        entry.key = decode_text(entry.bytes);
        if (rule == NameRule::lower_cased) {
            for (char32_t& c : entry.key) c = simple_lower(c);
        }
    }
    // Under the Windows rule two names may compare equal; the exact names
    // then decide, so the order never depends on the order of the listing.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.key != b.key ? a.key < b.key : decode_text(a.bytes) < decode_text(b.bytes);
    });
}

bool has_leading_dot(const std::string& name) { return !name.empty() && name.front() == '.'; }

#ifdef _WIN32

std::vector<std::filesystem::path> visible_files(const std::filesystem::path& folder, NameRule rule)
{
    std::vector<Entry> entries;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        entries.push_back({{}, name_bytes(it->path())});
    }
    if (ec) throw FileSystemError(ec.message(), folder);
    sort_entries(entries, rule);

    std::vector<std::filesystem::path> files;
    for (const Entry& entry : entries) {
        auto path = folder / std::u8string(entry.bytes.begin(), entry.bytes.end());
        if (entry_kind(path) != EntryKind::regular_file || _is_hidden_file(path)) continue;
        files.push_back(std::move(path));
    }
    return files;
}

#else

class Directory {
public:
    explicit Directory(const std::filesystem::path& folder) : folder_(folder), dir_(::opendir(folder.c_str()))
    {
        if (dir_ == nullptr) throw FileSystemError(std::generic_category().message(errno), folder);
    }
    ~Directory() { ::closedir(dir_); }
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    std::vector<Entry> read_all()
    {
        std::vector<Entry> entries;
        while (true) {
            errno = 0;
            const dirent* d = ::readdir(dir_);
            if (d == nullptr) break;
            const std::string_view name = d->d_name;
            if (name != "." && name != "..") entries.push_back({{}, std::string(name)});
        }
        if (errno != 0) throw FileSystemError(std::generic_category().message(errno), folder_);
        return entries;
    }

    // The entry's status relative to this folder, links followed: one lookup
    // of the name instead of a walk along the whole path.
    bool is_regular_file(const std::string& name) const
    {
        struct stat st;
        if (::fstatat(::dirfd(dir_), name.c_str(), &st, 0) != 0) {
            const int err = errno;
            if (err == ENOENT || err == ENOTDIR || err == ELOOP) return false;
            throw FileSystemError(std::generic_category().message(err), folder_ / name);
        }
        return S_ISREG(st.st_mode);
    }

private:
    std::filesystem::path folder_;
    DIR* dir_;
};

std::vector<std::filesystem::path> visible_files(const std::filesystem::path& folder, NameRule rule)
{
    Directory directory(folder);
    std::vector<Entry> entries = directory.read_all();
    sort_entries(entries, rule);

    std::vector<std::filesystem::path> files;
    files.reserve(entries.size());
    for (const Entry& entry : entries) {
        if (!directory.is_regular_file(entry.bytes) || has_leading_dot(entry.bytes)) continue;
        auto path = folder / entry.bytes;
        if (has_hidden_flag(path)) continue;
        files.push_back(std::move(path));
    }
    return files;
}

#endif

}  // namespace

bool _is_hidden_file(const std::filesystem::path& path)
{
    return has_leading_dot(name_bytes(path)) || has_hidden_flag(path);
}

std::vector<std::filesystem::path> _list_visible_files(const std::filesystem::path& folder,
                                                        NameRule rule)
{
    return visible_files(folder, rule);
}

std::optional<std::size_t> count_entries(const std::filesystem::path& folder)
{
    std::size_t count = 0;
#ifdef _WIN32
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) ++count;
    if (ec) return std::nullopt;
#else
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return std::nullopt;
    errno = 0;
    while (const dirent* d = ::readdir(dir)) {
        const std::string_view name = d->d_name;
        if (name != "." && name != "..") ++count;
    }
    const bool complete = errno == 0;
    ::closedir(dir);
    if (!complete) return std::nullopt;
#endif
    return count;
}

}  // namespace zolvane::planning
