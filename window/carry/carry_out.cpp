#include "window/carry/carry_out.h"

#include <new>
#include <optional>
#include <string_view>
#include <string>
#include <unordered_map>
#include <utility>

#include "planning/error_text.h"
#include "window/carry/carry_ways.h"
#include "window/carry/run_journal.h"

#ifdef _WIN32
#include <windows.h>

#include "planning/unicode_case.h"
#else
#include <cerrno>

#include <sys/stat.h>
#endif

namespace zolvane {

namespace {

namespace fs = std::filesystem;

// Resolves the paths of one run into texts that compare as paths do. Folders
// are resolved once and remembered, because a plan holds thousands of files
// in one or two folders and resolving walks every component of the path; a
// run moves files, not folders.
class RunResolver {
public:
    using Text = fs::path::string_type;

    // `is_link`: the source's own name is a link, and only then is the name
    // itself resolved.
    Text source(const fs::path& src, bool is_link, std::error_code& ec)
    {
        if (is_link) {
            return fs::canonical(src, ec).native();
        }
        return _in_resolved_folder(src, ec);
    }

    // The target normally does not exist yet, so only its folder is resolved.
    // Its own name is deliberately not followed: a link planted there, even
    // one pointing back at the source, is an entry that must make the move fail.
    Text target(const fs::path& dst, std::error_code& ec) { return _in_resolved_folder(dst, ec); }

private:
    Text _in_resolved_folder(const fs::path& path, std::error_code& ec)
    {
#ifndef _WIN32
        // An absolute path with a plain last name, as plans hold them, is
        // split as text: a path object per item costs more than the rename.
        const std::string_view text = path.native();
        const std::size_t slash = text.rfind('/');
        const std::string_view name = text.substr(slash + 1);
        if (text.starts_with('/') && !name.empty() && name != "." && name != "..") {
            const Text* folder = _resolved(text.substr(0, slash), ec);
            if (folder == nullptr) {
                return {};
            }
            Text joined = *folder;
            if (!joined.ends_with('/')) {
                joined += '/';
            }
            joined += name;
            return joined;
        }
#endif
        const fs::path absolute = fs::absolute(path, ec);
        if (ec) {
            return {};
        }
        const fs::path name_part = absolute.filename();
        if (name_part.empty() || name_part == "." || name_part == "..") {
            return fs::weakly_canonical(absolute, ec).native();
        }
        const Text* folder = _resolved(absolute.parent_path().native(), ec);
        if (folder == nullptr) {
            return {};
        }
        return (fs::path(*folder) / name_part).native();
    }

    // The folder with every link resolved, or null and `ec` set.
    const Text* _resolved(std::basic_string_view<fs::path::value_type> folder, std::error_code& ec)
    {
        if (_last != nullptr && _last->first == folder) {
            return &_last->second;
        }
        Text key(folder);
        auto found = _folders.find(key);
        if (found == _folders.end()) {
            // The root's own text, where the split left nothing before the slash.
            const fs::path resolved = fs::canonical(key.empty() ? fs::path("/") : fs::path(key), ec);
            if (ec) {
                return nullptr;
            }
            found = _folders.emplace(std::move(key), resolved.native()).first;
        }
        _last = &*found;
        return &found->second;
    }

    std::unordered_map<Text, Text> _folders;
    const std::pair<const Text, Text>* _last = nullptr;  // nodes stay where they are
};

#ifdef _WIN32
// Lower-cased by the planner's own table, code point by code point, so that
// Run finds two paths the same exactly when the plan's comparison would.
std::u32string _lowered(const std::wstring& text)
{
    std::u32string lowered;
    lowered.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char16_t>(text[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            const char32_t low = static_cast<char16_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        lowered += planning::simple_lower(c);
    }
    return lowered;
}
#endif

bool _same_path(const RunResolver::Text& a, const RunResolver::Text& b)
{
#ifdef _WIN32
    return _lowered(a) == _lowered(b);
#else
    return a == b;
#endif
}

ItemResult _result_of(const std::error_code& ec, const FileIdentity& made = {})
{
    if (ec) {
        return {ItemOutcome::failed, ec, {}};
    }
    return {ItemOutcome::done, {}, made};
}

#ifdef _WIN32
// mingw's std::filesystem reports the C library's codes, whose texts exist in
// English only; the system's own code for the same entry is described in the
// user's language.
std::error_code _system_code(const fs::path& path, const std::error_code& ec)
{
    if (ec.category() == std::system_category() || GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return ec;
    }
    return {static_cast<int>(GetLastError()), std::system_category()};
}
#else
std::error_code _system_code(const fs::path&, const std::error_code& ec) { return ec; }
#endif

// What the run knows of a rename's source before moving it: whether its
// own name is a link, and which file it is.
struct SourceStatus {
    std::error_code error;
    bool is_link = false;
    std::optional<FileIdentity> identity;
};

// One status read of the source serves the link test and the record: a
// moved file keeps its identity under its new name. On Windows the identity
// is taken only for a journal, which must have it ahead, since the record
// proper is taken under the new name.
SourceStatus _source_status(const fs::path& src, bool for_journal)
{
    SourceStatus status;
#ifdef _WIN32
    const fs::file_status found = fs::symlink_status(src, status.error);
    status.is_link = fs::is_symlink(found);
    if (!status.error && for_journal) {
        FileIdentity identity;
        if (!identify(src, identity)) {
            status.identity = identity;
        }
    }
#else
    (void)for_journal;
    carry_detail::EntryStatus entry;
    status.error = carry_detail::status_of(src.c_str(), entry);
    if (!status.error) {
        status.is_link = entry.is_link;
        status.identity = entry.identity;
    }
#endif
    return status;
}

ItemResult _rename(const RenamePlanItem& item, RunResolver& resolver, const SourceStatus& status)
{
    std::error_code ec = status.error;
    if (ec) {
        return _result_of(_system_code(item.src, ec));
    }
    const RunResolver::Text from = resolver.source(item.src, status.is_link, ec);
    if (ec) {
        return _result_of(_system_code(item.src, ec));
    }
    const RunResolver::Text to = resolver.target(item.dst, ec);
    if (ec) {
        return _result_of(_system_code(item.dst.parent_path(), ec));
    }
    if (_same_path(from, to)) {
        return {ItemOutcome::skipped, {}, {}};
    }
#ifdef _WIN32
    // Taken under the new name, since FAT and exFAT derive the file index
    // from the directory entry. Should that fail, the move is still done, and
    // an undo, matching no file, leaves it where it is.
    FileIdentity made;
    ec = move_no_replace(item.src, item.dst);
    if (!ec && identify(item.dst, made)) {
        made = {};
    }
    return _result_of(ec, made);
#else
    // Taken before the move: should the name change hands in between, the
    // record names a file the move did not carry, and an undo refuses.
    return _result_of(move_no_replace(item.src, item.dst), status.identity.value_or(FileIdentity{}));
#endif
}

// `status`: the source's, read ahead for a rename; none to read it now.
// `before_publish`: told a copy's identity before it takes its name.
ItemResult _carry_out(const RenamePlanItem& item, RunResolver& resolver, const SourceStatus* status = nullptr,
                      const carry_detail::BeforePublish* before_publish = nullptr)
{
    try {
        if (item.op == "rename") {
            return _rename(item, resolver, status != nullptr ? *status : _source_status(item.src, false));
        }
        if (item.op == "copy") {
            FileIdentity made;
            const std::error_code ec = carry_detail::copy_recorded(item.src, item.dst, made, before_publish);
            return _result_of(ec, made);
        }
        return _result_of(std::make_error_code(std::errc::invalid_argument));
    } catch (const fs::filesystem_error& e) {
        return _result_of(e.code());
    } catch (const std::bad_alloc&) {
        return _result_of(std::make_error_code(std::errc::not_enough_memory));
    }
}

void _count(RunReport& report, const RenamePlanItem& item, const ItemResult& result)
{
    switch (result.outcome) {
    case ItemOutcome::done:
        ++report.applied;
        report.done.push_back({item, result.made});
        break;
    case ItemOutcome::skipped: break;
    case ItemOutcome::failed:
        report.failures.push_back({item.src, item.dst, error_text(result.error), result.error});
        break;
    }
}

}  // namespace

ItemResult carry_out_item(const RenamePlanItem& item)
{
    RunResolver resolver;
    return _carry_out(item, resolver);
}

RunReport carry_out_plan(const RenamePlan& plan)
{
    RunReport report;
    RunResolver resolver;
    for (const RenamePlanItem& item : plan) {
        const ItemResult result = _carry_out(item, resolver);
        _count(report, item, result);
    }
    return report;
}

RunReport carry_out_plan(const RenamePlan& plan, RunJournal& journal)
{
    RunReport report;
    RunResolver resolver;
    std::vector<RenamePlanItem> items;
    std::vector<SourceStatus> statuses;
    std::vector<std::optional<FileIdentity>> ahead;
    std::size_t index = 0;
    const carry_detail::BeforePublish before_publish = [&](const FileIdentity& copy) {
        journal.before_publish(index, copy);
    };
    for (std::size_t first = 0; first < plan.size();) {
        // The batch's sources are read and recorded before any of them moves:
        // what a rename's target holds after a kill is then known to be the
        // run's, or not, whether or not its outcome made it to the journal.
        const std::size_t last = journal.batch_end(first);
        items.clear();
        statuses.clear();
        ahead.clear();
        for (std::size_t k = first; k < last; ++k) {
            items.push_back(plan[k]);
            statuses.push_back(items.back().op == "rename" ? _source_status(items.back().src, true) : SourceStatus{});
            ahead.push_back(statuses.back().identity);
        }
        journal.before_items(first, ahead);
        for (index = first; index < last; ++index) {
            const RenamePlanItem& item = items[index - first];
            const ItemResult result = _carry_out(item, resolver, &statuses[index - first], &before_publish);
            journal.after_item(index, result);
            _count(report, item, result);
        }
        first = last;
    }
    journal.finish();
    return report;
}

}  // namespace zolvane
