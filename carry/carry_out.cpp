#include "carry/carry_out.h"

#include <new>
#include <optional>

#include "base/error_text.h"
#include "carry/carry_ways.h"
#include "carry/copy_no_replace.h"
#include "carry/run_batch.h"
#include "carry/run_resolver.h"
#include "carry/run_watch.h"
#include "carry/source_status.h"

namespace zolvane {

namespace {

namespace fs = std::filesystem;
using carry_detail::RunResolver;
using carry_detail::SourceStatus;
using carry_detail::VolumeNames;

ItemResult _result_of(const std::error_code& ec, const FileIdentity& made = {})
{
    if (ec) {
        return {ItemOutcome::failed, ec, {}};
    }
    return {ItemOutcome::done, {}, made};
}

// `watch`: told of a step aside under a hidden name, so that the journal
// names it first; none where the run keeps no record.
ItemResult _rename(const RenamePlanItem& item, RunResolver& resolver, const SourceStatus& status,
                   const std::optional<FileIdentity>& identity, carry_detail::RunWatch* watch)
{
    std::error_code ec = status.error;
    if (ec) {
        return _result_of(carry_detail::system_code(item.src, ec));
    }
    const RunResolver::Text from = resolver.source(item.src, status.is_link, ec);
    if (ec) {
        return _result_of(carry_detail::system_code(item.src, ec));
    }
    const RunResolver::Text to = resolver.target(item.dst, ec);
    if (ec) {
        return _result_of(carry_detail::system_code(item.dst.parent_path(), ec));
    }
    // A new name that differs from the file's own only in case is a rename
    // still, where the names are compared without regard to case.
    if (carry_detail::same_path(from, to) && item.src.filename() == item.dst.filename()) {
        return {ItemOutcome::skipped, {}, {}};
    }
    FileIdentity made;
    BeforeAside before_aside;
    if (watch != nullptr) {
        before_aside = [watch](const fs::path& hidden) { return watch->making_temporary(hidden.filename()); };
    }
    ec = carry_detail::move_source(item, identity, made, before_aside);
    return _result_of(ec, made);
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
                return _rename(item, resolver, *status, *identity, watch);
            }
            std::optional<FileIdentity> now;
            const SourceStatus read =
                carry_detail::source_status(item.src.native(), carry_detail::AheadRecord::none, volumes, now);
            return _rename(item, resolver, read, now, watch);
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
    carry_detail::RunBatch batch(control.recorder);
    RunRecorder& recorder = batch.recorder();
    for (std::size_t first = 0; first < plan.size() && !report.stopped;) {
        const std::size_t last = batch.begin(plan, first, volumes);
        for (std::size_t k = first; k < last; ++k) {
            const RenamePlanItem item = plan[k];
            const std::optional<FileIdentity>& identity = batch.identity(k);
            watch.begin(item);
            // A record that could not be written halts the run as a stop
            // does: no item may be carried out that the disk's record does
            // not name, and the ahead record of this batch may be the one
            // that failed.
            const bool halted = watch.stop_requested() || recorder.failed();
            const ItemResult result = halted ? ItemResult{ItemOutcome::stopped, {}, {}}
                                             : _carry_out(item, resolver, volumes, &watch, &batch.status(k), &identity);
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
