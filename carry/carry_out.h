#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <system_error>
#include <vector>

#include "base/plan_item.h"
#include "carry/file_identity.h"
#include "carry/run_recorder.h"

namespace zolvane {

// Carries a plan out on disk with the standard library and the operating
// system only (no Qt, no ICU), so it can be built and tested on its own.

// stopped: a stop asked for while the item was in hand ended it before it
// was done, and left nothing of it behind.
enum class ItemOutcome { done, skipped, failed, stopped };

struct ItemResult {
    ItemOutcome outcome = ItemOutcome::done;
    std::error_code error;  // set when outcome is failed
    FileIdentity made;      // set when outcome is done
};

struct RunFailure {
    std::filesystem::path src;
    std::filesystem::path dst;
    std::string description;  // the operating system's own text as UTF-8, e.g. "File exists"
    std::error_code error{};
};

// An item a run carried out, by its place in the run's plan, and the file it
// left at the target: the moved file or the finished copy.
struct DoneItem {
    std::size_t index = 0;
    FileIdentity made;
    // Read back from the journal of a run that stopped before recording this
    // item's outcome: it may never have been carried out.
    bool unconfirmed = false;
    // Of a copy: its source as the run found it, which must still be there,
    // unchanged, before the copy may go.
    FileIdentity original{};

    friend bool operator==(const DoneItem&, const DoneItem&) = default;
};

struct RunReport {
    std::size_t applied = 0;
    // Of an undo that touched nothing, since a folder of the run is not
    // there (a disk not plugged in): that folder.
    std::filesystem::path missing_folder;
    std::vector<RunFailure> failures;  // in plan order
    std::vector<DoneItem> done;        // in plan order; skipped items are not among them
    // Of a run: each folder of its plan, by its id, as the run found it
    // before its first item, so that an undo can tell that disk from an
    // empty folder left where it was mounted.
    std::vector<FolderIdentity> folders;
    // A stop ended the run early: the item in hand was neither done nor
    // failed, and the items after it were not touched.
    bool stopped = false;
    // The run stopped since its record could no longer be written (a disk
    // full or gone read-only): what it did is still named on disk.
    bool record_failed = false;
    // Of an undo: unconfirmed items that found nothing of the run's, and
    // items found back already (an undo cut short before it could say so).
    std::size_t passed_over = 0;
};

// How far a run (or the undoing of one) has come.
struct RunProgress {
    std::size_t items_done = 0;  // carried out, skipped or failed
    std::size_t items_total = 0;
    // Of the copies, a failed one counted whole: for a run, the sources as
    // they were when it began; for an undo, the copies it compares with
    // their originals, as the run made them.
    std::uint64_t bytes_done = 0;
    std::uint64_t bytes_total = 0;
    const RenamePlanItem* current = nullptr;  // the item in hand; null once the last is through
};

// A stop asked for through `stop` is honoured between items and, inside a
// copy, between chunks. `progress` is called on the working thread at most
// once per `interval`, and once more when the work ends. `recorder`, when
// given, hears of every item ahead and of its outcome after, so the run can
// be taken back after the window has gone. `step`, when given, is called on
// the working thread before every item and between the chunks of every copy:
// tests hold or slow the work there.
struct RunControl {
    std::stop_token stop{};
    std::function<void(const RunProgress&)> progress{};
    std::chrono::steady_clock::duration interval = std::chrono::milliseconds(50);
    RunRecorder* recorder = nullptr;
    std::function<void()> step{};
};

// One item: a rename is skipped when src and dst resolve to the same path;
// an op that is neither Op::rename nor Op::copy fails with
// std::errc::invalid_argument.
[[nodiscard]] ItemResult carry_out_item(const RenamePlanItem& item);

// Every item in order; a failing item never stops the later ones, a stop
// asked for through `control` does.
[[nodiscard]] RunReport carry_out_plan(const RenamePlan& plan, const RunControl& control = {});

}  // namespace zolvane
