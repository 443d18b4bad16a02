#include "carry/take_back.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>

#include "base/error_text.h"
#include "carry/move_no_replace.h"
#include "carry/remove_file.h"
#include "carry/run_watch.h"
#include "carry/same_contents.h"

namespace zolvane {

namespace {

namespace fs = std::filesystem;

bool _holds(const RenamePlanItem& item, const DoneItem& done, const FileIdentity& now)
{
    if (item.op == Op::rename) {
        return same_file(now, done.made) && (surely_same_file(now, done.made) || unchanged_but_moved(now, done.made));
    }
    return item.op == Op::copy && unchanged_file(now, done.made);
}

// Why a copy's original does not stand under its old name as the very file
// the run copied, not written to since; none when it does.
std::error_code _original_error(const RenamePlanItem& item, const DoneItem& done)
{
    FileIdentity now;
    if (done.original == FileIdentity{} || identify(item.src, now, LinkWay::followed) ||
        !same_file(now, done.original)) {
        return make_error_code(CarryError::original_gone);
    }
    return unchanged_file(now, done.original) ? std::error_code{} : make_error_code(CarryError::original_changed);
}

// What an undo leaves behind is there already: the target is gone, and a
// moved file stands at its old name again (a copy's original is where it was).
bool _found_back(const RenamePlanItem& item, const DoneItem& done)
{
    FileIdentity now;
    if (item.op == Op::copy) {
        return !_original_error(item, done);
    }
    return !identify(item.src, now) && _holds(item, done, now);
}

enum class Outcome { back, found_back, passed_over, failed, stopped };

// The target could not be read (`ec`): an unconfirmed item left nothing of
// the run's there and is passed over; a confirmed one may be back already.
Outcome _without_target(const RenamePlanItem& item, const DoneItem& done, const std::error_code& ec)
{
    if (done.unconfirmed) {
        return Outcome::passed_over;
    }
    return means_absent(ec) && _found_back(item, done) ? Outcome::found_back : Outcome::failed;
}

// A copy goes only once its bytes are shown to be its original's, read now:
// where the disk keeps no change time (FAT, exFAT), or reports the
// modification time for it, an edit whose time was put back leaves the
// identity as the run recorded it. A copy whose outcome the run never
// recorded has nothing else to vouch for it: it goes when its bytes are its
// original's, and is kept and listed otherwise.
Outcome _take_back_copy(const RenamePlanItem& item, const DoneItem& done, carry_detail::ChunkWatch& watch,
                        std::error_code& ec)
{
    FileIdentity now;
    if ((ec = identify(item.dst, now))) {
        return _without_target(item, done, ec);
    }
    if (!done.unconfirmed && !_holds(item, done, now)) {
        ec = make_error_code(CarryError::changed_since_run);
        return Outcome::failed;
    }
    if ((ec = _original_error(item, done))) {
        return Outcome::failed;
    }
    bool same = false;
    if ((ec = carry_detail::same_contents(item.dst, item.src, watch, same))) {
        return ec == std::errc::operation_canceled ? Outcome::stopped : Outcome::failed;
    }
    if (!same) {
        ec = make_error_code(CarryError::changed_since_run);
        return Outcome::failed;
    }
    ec = carry_detail::remove_file(item.dst);
    return ec ? Outcome::failed : Outcome::back;
}

// Between the look and the move or removal lies a moment in which someone
// could still swap the entry; no portable call removes or renames a name only
// while it holds a given file.
Outcome _take_back(const RenamePlanItem& item, const DoneItem& done, carry_detail::ChunkWatch& watch,
                   const BeforeAside& before_aside, std::error_code& ec)
{
    if (item.op == Op::copy) {
        return _take_back_copy(item, done, watch, ec);
    }
    if (item.op != Op::rename) {
        ec = std::make_error_code(std::errc::invalid_argument);
        return Outcome::failed;
    }
    FileIdentity now;
    if ((ec = identify(item.dst, now))) {
        return _without_target(item, done, ec);
    }
    if (!_holds(item, done, now)) {
        ec = make_error_code(CarryError::changed_since_run);
        return done.unconfirmed ? Outcome::passed_over : Outcome::failed;
    }
    ec = move_no_replace(item.dst, item.src, before_aside);
    return ec ? Outcome::failed : Outcome::back;
}

// Per item, in the order an undo takes them (the last first), the bytes of
// a copy to compare; empty for a run of renames.
std::vector<std::uint64_t> _compare_sizes(const RenamePlan& plan, const std::vector<DoneItem>& done)
{
    std::vector<std::uint64_t> sizes;
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        if (it->index >= plan.size() || plan.op(it->index) != Op::copy) {
            continue;
        }
        if (sizes.empty()) {
            sizes.resize(done.size());
        }
        sizes[static_cast<std::size_t>(it - done.rbegin())] = it->made.size;
    }
    return sizes;
}

// The first folder of the run that is not there, or not the one the run
// met; empty when all are.
std::filesystem::path _missing_folder(const RenamePlan& plan, std::span<const FolderIdentity> folders)
{
    for (std::uint32_t id = 0; id < plan.folder_count(); ++id) {
        // The plan keeps a folder's text as it runs into a name: with its
        // separator at the end.
        const fs::path folder = fs::path(plan.folder(id)).parent_path();
        FolderIdentity now;
        if (const std::error_code ec = identify_folder(folder, now); ec && means_absent(ec)) {
            return folder;
        }
        if (id < folders.size() && !same_folder(folders[id], now)) {
            return folder;
        }
    }
    return {};
}

}  // namespace

bool still_as_run_left(const RenamePlan& plan, const DoneItem& done)
{
    if (done.index >= plan.size()) {
        return false;
    }
    const RenamePlanItem item = plan[done.index];
    FileIdentity now;
    if (identify(item.dst, now)) {
        return false;
    }
    // A copy named in the moment before its outcome was recorded changed
    // its change time as it took its name; the undo compares its bytes.
    if (item.op == Op::copy && done.unconfirmed) {
        return done.made == FileIdentity{} || same_file(now, done.made);
    }
    return _holds(item, done, now);
}

RunReport take_back_run(const RenamePlan& plan, const std::vector<DoneItem>& done, const RunControl& control)
{
    return take_back_run(plan, done, {}, control);
}

RunReport take_back_run(const RenamePlan& plan, const std::vector<DoneItem>& done,
                        std::span<const FolderIdentity> folders, const RunControl& control)
{
    RunReport report;
    try {
        report.missing_folder = _missing_folder(plan, folders);
    } catch (const std::bad_alloc&) {
        report.missing_folder = fs::path();
    }
    if (!report.missing_folder.empty()) {
        return report;
    }
    carry_detail::RunWatch watch(control, done.size(), _compare_sizes(plan, done));
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        const RenamePlanItem item = it->index < plan.size() ? plan[it->index] : RenamePlanItem{};
        watch.begin(item);
        if (watch.stop_requested()) {
            report.stopped = true;
            break;
        }
        Outcome outcome = Outcome::failed;
        std::error_code ec;
        // A file stepping aside on its way back is recorded as the run's own
        // steps are; without the record it stays where it is.
        const BeforeAside before_aside = [&](const fs::path& hidden) {
            if (control.recorder == nullptr) {
                return true;
            }
            control.recorder->before_temporary(it->index, hidden.filename());
            return !control.recorder->failed();
        };
        try {
            outcome = _take_back(item, *it, watch, before_aside, ec);
        } catch (const std::bad_alloc&) {
            ec = std::make_error_code(std::errc::not_enough_memory);
        }
        if (outcome == Outcome::stopped) {
            // The item in hand was not touched.
            report.stopped = true;
            break;
        }
        switch (outcome) {
        case Outcome::back: ++report.applied; break;
        case Outcome::found_back:
        case Outcome::passed_over: ++report.passed_over; break;
        case Outcome::failed: report.failures.push_back({item.dst, item.src, error_text(ec), ec}); break;
        case Outcome::stopped: break;
        }
        // An unconfirmed item passed over is settled too: the run never
        // carried it out, and no later undo has anything to do for it.
        if (outcome != Outcome::failed && control.recorder != nullptr) {
            control.recorder->taken_back(it->index);
        }
        watch.end();
    }
    if (!report.stopped && control.recorder != nullptr) {
        control.recorder->undo_through();
    }
    watch.finish();
    // Listed in plan order, as the run's own failures and its preview are.
    std::reverse(report.failures.begin(), report.failures.end());
    return report;
}

}  // namespace zolvane
