#include "planning/listing.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "planning/entry_status.h"
#include "planning/name_parts.h"
#include "planning/rename_plan.h"
#include "planning/unicode_case.h"

namespace zolvane::planning {
namespace {

struct Entry {
    std::u32string key;
    std::u32string name;
    std::filesystem::path path;
};

}  // namespace

bool _is_hidden_file(const std::filesystem::path& path)
{
    const std::u32string name = name_of(path);
    if (!name.empty() && name.front() == U'.') return true;
    return has_hidden_flag(path);
}

std::vector<std::filesystem::path> _list_visible_files(const std::filesystem::path& folder,
                                                        NameRule rule)
{
    std::vector<Entry> entries;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        Entry entry{{}, name_of(it->path()), it->path()};
        if (rule == NameRule::lower_cased) {
            entry.key.reserve(entry.name.size());
            for (char32_t c : entry.name) entry.key += simple_lower(c);
        }
        entries.push_back(std::move(entry));
    }
    if (ec) throw FileSystemError(ec.message(), folder);

    if (rule == NameRule::lower_cased) {
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return a.key != b.key ? a.key < b.key : a.name < b.name;
        });
    } else {
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.name < b.name; });
    }

    std::vector<std::filesystem::path> files;
    files.reserve(entries.size());
    for (Entry& entry : entries) {
        if (entry_kind(entry.path) != EntryKind::regular_file) continue;
        if (_is_hidden_file(entry.path)) continue;
        files.push_back(std::move(entry.path));
    }
    return files;
}

}  // namespace zolvane::planning
