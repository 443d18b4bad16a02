#include "carry/carry_out.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string_view>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/error_text.h"
#include "carry/carry_ways.h"
#include "carry/copy_no_replace.h"
#include "carry/move_no_replace.h"
#include "carry/run_watch.h"
#include "carry/system_call.h"
#include "carry/take_back.h"

#ifdef _WIN32
#include <windows.h>

#include "base/unicode_case.h"
#include "base/windows_path.h"
#else
#include <cerrno>

#include <sys/stat.h>
#endif

namespace zolvane {

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// The volume serial number comes with every identity there.
struct VolumeNames {};
#else
using carry_detail::VolumeNames;
#endif

#ifdef _WIN32
using carry_detail::last_error;

// The system's own path of an entry, links followed, from a handle opened in
// the long path form, where mingw's std::filesystem goes through the C
// library, bound to 260 characters. Wine names no path longer
// than that (ERROR_MORE_DATA at any buffer size); there the entry's long path
// form stands in, the same text for every item in that folder.
std::wstring _final_path(const std::wstring& long_path, std::error_code& ec)
{
    const carry_detail::OwnedHandle entry(CreateFileW(long_path.c_str(), 0,
                                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!entry.valid()) {
        ec = last_error();
        return {};
    }
    std::wstring text(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = GetFinalPathNameByHandleW(entry.get(), text.data(), static_cast<DWORD>(text.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (size == 0) {
            if (GetLastError() == ERROR_MORE_DATA) {
                text = long_path;
            } else {
                ec = last_error();
                text.clear();
            }
            break;
        }
        if (size < text.size()) {
            text.resize(size);
            break;
        }
        text.resize(size);
    }
    return text;
}
#endif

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
#ifdef _WIN32
            return _final_path(planning::system_path(src), ec);
#else
            return fs::canonical(src, ec).native();
#endif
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
#ifdef _WIN32
        // The long path form is absolute with its dots resolved, so its last
        // component is the name.
        const Text full = planning::system_path(path);
        const std::size_t slash = full.rfind(L'\\');
        if (slash == Text::npos || slash + 1 == full.size()) {
            return _final_path(full, ec);
        }
        // A drive's root keeps its backslash: '\\?\C:' alone is the volume.
        const std::size_t folder_end = slash > 0 && full[slash - 1] == L':' ? slash + 1 : slash;
        const Text* folder = _resolved(std::wstring_view(full).substr(0, folder_end), ec);
        if (folder == nullptr) {
            return {};
        }
        Text joined = *folder;
        if (!joined.ends_with(L'\\')) {
            joined += L'\\';
        }
        joined.append(full, slash + 1);
        return joined;
#else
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
#endif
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
#ifdef _WIN32
            Text resolved = _final_path(key, ec);
#else
            // The root's own text, where the split left nothing before the slash.
            Text resolved = fs::canonical(key.empty() ? fs::path("/") : fs::path(key), ec).native();
#endif
            if (ec) {
                return nullptr;
            }
            found = _folders.emplace(std::move(key), std::move(resolved)).first;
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
    if (ec.category() == std::system_category() ||
        GetFileAttributesW(planning::system_path(path).c_str()) != INVALID_FILE_ATTRIBUTES) {
        return ec;
    }
    return last_error();
}
#else
std::error_code _system_code(const fs::path&, const std::error_code& ec) { return ec; }
#endif

// What the run knows of a rename's source before moving it, besides which
// file it is: whether it could be read, and whether its own name is a link.
struct SourceStatus {
    std::error_code error;
    bool is_link = false;
};

// One status read of the source serves the link test and the record: a
// moved file keeps its identity under its new name. On Windows the identity
// is taken only for a journal, which must have it ahead, since the record
// proper is taken under the new name. `src`: the source's text, which on
// Linux needs no path built.
SourceStatus _source_status(const fs::path::string_type& src, bool for_journal, VolumeNames& volumes,
                            std::optional<FileIdentity>& identity)
{
    SourceStatus status;
#ifdef _WIN32
    const fs::path path(src);
    const DWORD attributes = GetFileAttributesW(planning::system_path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        status.error = last_error();
    }
    status.is_link = !status.error && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (!status.error && !status.is_link && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        status.error = make_error_code(CarryError::not_a_file);
    }
    if (!status.error && for_journal) {
        FileIdentity taken;
        if (!identify(path, taken)) {
            identity = taken;
        }
    }
    (void)volumes;
#else
    (void)for_journal;
    carry_detail::EntryStatus entry;
    status.error = carry_detail::status_of(src.c_str(), entry);
    if (!status.error) {
        volumes.name(entry.identity, src.c_str());
        status.is_link = entry.is_link;
        identity = entry.identity;
        // A folder put in place of a planned file since the preview is not
        // the plan's to move.
        if (!entry.is_regular && !entry.is_link) {
            status.error = make_error_code(CarryError::not_a_file);
        }
    }
#endif
    return status;
}

ItemResult _rename(const RenamePlanItem& item, RunResolver& resolver, const SourceStatus& status,
                   const std::optional<FileIdentity>& identity)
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
    (void)identity;
    FileIdentity made;
    ec = move_no_replace(item.src, item.dst);
    if (!ec && identify(item.dst, made)) {
        made = {};
    }
    return _result_of(ec, made);
#else
    // Taken before the move: should the name change hands in between, the
    // record names a file the move did not carry, and an undo refuses.
    return _result_of(move_no_replace(item.src, item.dst), identity.value_or(FileIdentity{}));
#endif
}

// `status` and `identity`: the source's, read ahead for a rename; none to
// read them now.
ItemResult _carry_out(const RenamePlanItem& item, RunResolver& resolver, VolumeNames& volumes,
                      carry_detail::RunWatch* watch, const SourceStatus* status = nullptr,
                      const std::optional<FileIdentity>* identity = nullptr)
{
    try {
        if (item.op == Op::rename) {
            if (status != nullptr && identity != nullptr) {
                return _rename(item, resolver, *status, *identity);
            }
            std::optional<FileIdentity> now;
            const SourceStatus read = _source_status(item.src.native(), false, volumes, now);
            return _rename(item, resolver, read, now);
        }
        if (item.op == Op::copy) {
            FileIdentity made;
            if (watch == nullptr) {
                return _result_of(copy_no_replace(item.src, item.dst, made), made);
            }
            const std::error_code ec = carry_detail::copy_watched(item.src, item.dst, made, *watch);
            if (ec == std::errc::operation_canceled && (watch->stop_requested() || watch->record_failed())) {
                return {ItemOutcome::stopped, {}, {}};
            }
            return _result_of(ec, made);
        }
        return _result_of(std::make_error_code(std::errc::invalid_argument));
    } catch (const fs::filesystem_error& e) {
        return _result_of(e.code());
    } catch (const std::bad_alloc&) {
        return _result_of(std::make_error_code(std::errc::not_enough_memory));
    }
}

void _count(RunReport& report, std::size_t index, const RenamePlanItem& item, const ItemResult& result,
            const FileIdentity& original)
{
    switch (result.outcome) {
    case ItemOutcome::done:
        ++report.applied;
        report.done.push_back({index, result.made, false, original});
        break;
    case ItemOutcome::skipped: break;
    case ItemOutcome::failed:
        report.failures.push_back({item.src, item.dst, error_text(result.error), result.error});
        break;
    case ItemOutcome::stopped: report.stopped = true; break;
    }
}

// The sizes of the copies' sources, for a report of bytes; empty for a
// plan of renames, which never reads them.
std::vector<std::uint64_t> _copy_sizes(const RenamePlan& plan, const std::stop_token& stop)
{
    std::vector<std::uint64_t> sizes;
    for (std::size_t k = 0; k < plan.size() && !stop.stop_requested(); ++k) {
        if (plan.op(k) != Op::copy) {
            continue;
        }
        if (sizes.empty()) {
            sizes.resize(plan.size());
        }
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(plan[k].src, ec);
        sizes[k] = ec ? 0 : static_cast<std::uint64_t>(size);
    }
    return sizes;
}

// Which file a copy's source is, so that an undo removes the copy only while
// its original is still there; none where it cannot be read. Taken just
// before the copy, or before its batch.
std::optional<FileIdentity> _original(const fs::path& src)
{
    FileIdentity original;
    return identify(src, original, LinkWay::followed) ? std::nullopt : std::optional(original);
}

// A run without a record: one item at a time, its source read just before it.
class NoRecord final : public RunRecorder {
public:
    std::size_t batch_end(std::size_t first) const noexcept override { return first + 1; }
    void before_items(std::size_t, std::span<const std::optional<FileIdentity>>) override {}
    void before_temporary(std::size_t, const fs::path&) override {}
    void before_publish(std::size_t, const FileIdentity&) override {}
    void after_item(std::size_t, const ItemResult&) override {}
    void stopped_at(std::size_t) override {}
    void finish() override {}
    void taken_back(std::size_t) override {}
    void undo_through() override {}
    bool failed() const noexcept override { return false; }
};

}  // namespace

ItemResult carry_out_item(const RenamePlanItem& item)
{
    RunResolver resolver;
    VolumeNames volumes;
    return _carry_out(item, resolver, volumes, nullptr);
}

RunReport carry_out_plan(const RenamePlan& plan, const RunControl& control)
{
    RunReport report;
    report.folders.resize(plan.folder_count());
    for (std::uint32_t id = 0; id < plan.folder_count(); ++id) {
        // The plan keeps a folder's text as it runs into a name: with its
        // separator at the end.
        if (identify_folder(fs::path(plan.folder(id)).parent_path(), report.folders[id])) {
            report.folders[id] = {};
        }
    }
    RunResolver resolver;
    VolumeNames volumes;
    carry_detail::RunWatch watch(control, plan.size(), _copy_sizes(plan, control.stop));
    NoRecord no_record;
    RunRecorder& recorder = control.recorder != nullptr ? *control.recorder : no_record;
    const bool recorded = control.recorder != nullptr;
    std::vector<SourceStatus> statuses;
    std::vector<std::optional<FileIdentity>> ahead;
    fs::path::string_type src;
    for (std::size_t first = 0; first < plan.size() && !report.stopped;) {
        const std::size_t last = recorder.batch_end(first);
        // The batch's sources are read and recorded before any of them
        // moves: what a rename's target holds after a kill is then known to
        // be the run's, or not, whether its outcome was recorded or not. A
        // copy's entry is its original. Only the sources' texts are made
        // here; each item is built as its turn comes, so that a batch holds
        // no more than its statuses.
        statuses.clear();
        ahead.clear();
        for (std::size_t k = first; k < last; ++k) {
            src = plan.folder(plan.src_folder_id(k));
            src += plan.src_name(k);
            std::optional<FileIdentity>& identity = ahead.emplace_back();
            if (plan.op(k) == Op::rename) {
                statuses.push_back(_source_status(src, recorded, volumes, identity));
            } else {
                statuses.emplace_back();
                identity = _original(fs::path(src));
            }
        }
        recorder.before_items(first, ahead);
        for (std::size_t k = first; k < last; ++k) {
            const RenamePlanItem item = plan[k];
            const std::optional<FileIdentity>& identity = ahead[k - first];
            watch.begin(item);
            // A record that could not be written halts the run as a stop
            // does: no item may be carried out that the disk's record does
            // not name, and the ahead record of this batch may be the one
            // that failed.
            const bool halted = watch.stop_requested() || recorder.failed();
            const ItemResult result =
                halted ? ItemResult{ItemOutcome::stopped, {}, {}}
                       : _carry_out(item, resolver, volumes, &watch, &statuses[k - first], &identity);
            _count(report, k, item, result, item.op == Op::copy ? identity.value_or(FileIdentity{}) : FileIdentity{});
            if (report.stopped) {
                report.record_failed = recorder.failed();
                // The item in hand left nothing behind; it and the rest of
                // its batch are recorded as never attempted.
                recorder.stopped_at(k);
                break;
            }
            recorder.after_item(k, result);
            watch.end();
        }
        first = last;
    }
    recorder.finish();
    watch.finish();
    return report;
}

}  // namespace zolvane
