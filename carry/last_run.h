#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "base/plan_item.h"
#include "carry/carry_out.h"
#include "carry/journal/journal_reader.h"
#include "carry/journal/run_journal.h"
#include "carry/state_folder.h"

namespace zolvane {

// The last Run and its journal: what Undo Run takes back, kept on disk where
// it can be so that it outlives the window. A Run's journal is begun before
// the question, so that the question can say when none could be; the Run
// carried out then becomes the last one. At start the newest journal of the
// state folder is taken up. Every call does its work on the calling thread
// and may take long (a journal of a million items is read whole): call them
// on a worker, one at a time.
class LastRun {
public:
    // Journals are kept in the user's state folder (default_state_folder(),
    // asked afresh each time), or in `state_folder`; where that is empty,
    // none are kept, and the last Run is taken back only by this object.
    // `journal_budget`: the most the journals there may take together.
    LastRun() = default;
    explicit LastRun(std::filesystem::path state_folder, std::uint64_t journal_budget = kept_journal_bytes);
    LastRun(const LastRun&) = delete;
    LastRun& operator=(const LastRun&) = delete;
    ~LastRun();

    // A run of the newest journal that a window before this one left, whose
    // last items never got their outcome recorded: how far it came.
    struct Interrupted {
        std::size_t done = 0;
        std::size_t total = 0;
    };
    // The newest journal's run becomes the last one, if something of it can
    // be taken back; nothing changes otherwise. Tells whether that run was
    // cut off.
    std::optional<Interrupted> take_up_newest();

    // Begins the journal of a run of `plan`, the whole plan on disk before
    // this returns. The run's folder is the plan's own (source_folder), never
    // a text beside it. False when none could be begun: the run can still go
    // on, and only this object can take it back; carry_out() then leaves a
    // mark where it can, so that no later window offers an older run as the
    // last one.
    [[nodiscard]] bool prepare(const RenamePlan& plan);
    // The run prepared will not happen: its journal goes.
    void cancel() noexcept;
    // Carries out `plan` (the one prepared, or any when none was), recording
    // it in the prepared journal; the run becomes the last one, replacing
    // what was there before.
    [[nodiscard]] RunReport carry_out(const RenamePlan& plan, RunControl control);
    // A journal write failed during the last carry_out, which stopped there
    // (its report says record_failed): what it did stays offered, here and
    // after a restart, as far as the journal reached the disk.
    [[nodiscard]] bool journal_lost() const noexcept { return _journal_lost; }

    enum class Undo {
        done,            // taken back, as the report tells
        busy,            // another window is taking the same run back
        undone_already,  // another window has taken it back: nothing is offered any more
    };
    struct UndoResult {
        Undo undo = Undo::done;
        RunReport report;
    };
    // Takes the last run back (take_back_run), recording each item in its
    // journal. What failed to come back stays as the report lists it, unless
    // nothing came back at all; a stop keeps offered what was not reached; a
    // missing folder keeps all of it offered.
    [[nodiscard]] UndoResult take_back(RunControl control);

    // Whether there is a run to take back, and what the question about it says.
    [[nodiscard]] bool offered() const noexcept { return !_done.empty(); }
    [[nodiscard]] std::size_t items() const noexcept { return _done.size(); }
    [[nodiscard]] const std::filesystem::path& folder() const noexcept { return _folder; }
    [[nodiscard]] std::chrono::system_clock::time_point started() const noexcept { return _started; }
    // The last run's plan, and the items of it an undo would take back, by
    // their places in it.
    [[nodiscard]] const RenamePlan& plan() const noexcept { return _plan; }
    [[nodiscard]] const std::vector<DoneItem>& done_items() const noexcept { return _done; }

private:
    [[nodiscard]] bool _open_state(StateFolder::Missing missing);
    void _forget() noexcept;

    std::optional<std::filesystem::path> _state_path;
    StateFolder _state;
    std::unique_ptr<RunJournal> _prepared;
    bool _journal_lost = false;
    std::uint64_t _journal_budget = kept_journal_bytes;

    // The last run: its plan, what an undo may take back of it, in plan
    // order, its folders, its journal where one is kept, its folder and
    // when it began.
    RenamePlan _plan;
    std::vector<DoneItem> _done;
    std::vector<FolderIdentity> _folders;  // as the run found them; empty where unknown
    std::unique_ptr<RunJournal> _journal;
    std::filesystem::path _folder;
    std::chrono::system_clock::time_point _started{};
    // The hidden temporaries the journal taken up at start recorded: a Run
    // or an undo removes any still left, should a disk that was away at the
    // start be back.
    std::vector<std::filesystem::path> _temporaries;
    // Likewise the files left under a hidden name where a name was to change
    // only in case: a Run or an undo gives any still there its name back.
    std::vector<SteppedAside> _asides;
};

}  // namespace zolvane
