#include "carry/last_run.h"

#include <utility>

#include "carry/journal/newest_journal.h"
#include "carry/take_back.h"

namespace zolvane {

LastRun::LastRun(std::filesystem::path state_folder, std::uint64_t journal_budget)
    : _state_path(std::move(state_folder)), _journal_budget(journal_budget)
{
}

LastRun::~LastRun() { cancel(); }

bool LastRun::_open_state(StateFolder::Missing missing)
{
    // Opened afresh each time: the folder may have gone, or come back, since.
    const std::filesystem::path path = _state_path ? *_state_path : default_state_folder();
    StateFolder state;
    if (path.empty() || state.open(path, missing)) {
        return false;
    }
    _state = std::move(state);
    return true;
}

std::optional<LastRun::Interrupted> LastRun::take_up_newest()
{
    if (!_open_state(StateFolder::Missing::leave)) {
        return std::nullopt;
    }
    std::optional<OpenedJournal> opened = open_newest_journal(_state);
    if (!opened) {
        return std::nullopt;
    }
    // Kept whether or not the run is offered, for a later Run or Undo to
    // remove what a disk away at this start kept.
    _temporaries = opened->run.temporaries;
    _asides = opened->run.asides;
    if (opened->run.undone || opened->run.done == 0) {
        return std::nullopt;
    }
    RecordedRun& run = opened->run;
    _plan = std::move(run.plan);
    _done = std::move(run.done_items);
    _folders = std::move(run.folders);
    _journal = std::move(opened->journal);
    _folder = std::move(run.folder);
    _started = run.started;
    if (run.finished) {
        return std::nullopt;
    }
    return Interrupted{run.done, run.total};
}

bool LastRun::prepare(const RenamePlan& plan)
{
    cancel();
    remove_leftover_temporaries(_temporaries);
    put_back_asides(_asides);
    if (!_open_state(StateFolder::Missing::create) || !_state.writable()) {
        return false;
    }
    std::error_code ec;
    _prepared = RunJournal::begin(_state, source_folder(plan), plan, ec);
    return _prepared != nullptr;
}

void LastRun::cancel() noexcept
{
    if (_prepared) {
        _prepared->discard(_state);
        _prepared.reset();
    }
}

RunReport LastRun::carry_out(const RenamePlan& plan, RunControl control)
{
    const auto started = std::chrono::system_clock::now();
    if (!_prepared) {
        mark_run_unrecorded(_state);
    }
    control.recorder = _prepared.get();
    RunReport report = carry_out_plan(plan, control);
    _journal_lost = _prepared && _prepared->lost();
    if (_prepared) {
        // By the journals' real sizes, now that this one has its own.
        keep_journals_within_budget(_state, _journal_budget);
    }
    // A run that carried nothing out leaves nothing to take back; the one
    // before it is no longer the last either.
    _done = std::move(report.done);
    report.done.clear();
    _plan = _done.empty() ? RenamePlan() : plan;
    _folders = std::move(report.folders);
    report.folders.clear();
    _journal = _done.empty() ? nullptr : std::move(_prepared);
    _prepared.reset();
    _folder = source_folder(plan);
    _started = started;
    return report;
}

void LastRun::_forget() noexcept
{
    _plan.clear();
    _done.clear();
    _folders.clear();
    _journal.reset();
}

LastRun::UndoResult LastRun::take_back(RunControl control)
{
    UndoResult result;
    if (_done.empty()) {
        return result;
    }
    // Another window may have read the same journal at its start.
    if (_journal) {
        switch (_journal->claim_for_undo()) {
        case RunJournal::Claim::claimed:
        case RunJournal::Claim::failed: break;
        case RunJournal::Claim::busy: result.undo = Undo::busy; return result;
        case RunJournal::Claim::undone_already:
            _forget();
            result.undo = Undo::undone_already;
            return result;
        }
    }
    control.recorder = _journal.get();
    result.report = take_back_run(_plan, _done, _folders, control);
    const RunReport& report = result.report;
    if (report.missing_folder.empty()) {
        remove_leftover_temporaries(_temporaries);
        put_back_asides(_asides);
    }
    // The run stays offered until an undo has gone through to its end and
    // brought something back, or found everything back already.
    // A folder that is not there leaves everything as it was.
    const bool through =
        report.missing_folder.empty() && !report.stopped && (report.applied > 0 || report.failures.empty());
    if (_journal && through) {
        _journal->mark_undone();
    } else if (_journal) {
        _journal->release();
    }
    if (!report.missing_folder.empty()) {
        // Nothing was touched: the same run stays for a later try.
        return result;
    }
    // Once only: what failed to come back stays as the report lists it,
    // unless nothing came back at all. A stop keeps what was not reached
    // yet, which is the front: the undo goes from the last item back.
    const std::size_t reached = report.applied + report.failures.size() + report.passed_over;
    if (report.stopped) {
        _done.resize(_done.size() - reached);
    } else if (through) {
        _done.clear();
    }
    if (_done.empty()) {
        _forget();
    }
    return result;
}

}  // namespace zolvane
