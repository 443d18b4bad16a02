#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/plan_item.h"
#include "carry/carry_out.h"
#include "carry/file_identity.h"

namespace zolvane {

// What a run's journal tells of it, read back after the window that made it
// has gone (its format: journal_records.h).
// A file under a hidden name in the run's folder, and the name it goes back to.
struct SteppedAside {
    std::filesystem::path hidden;
    std::filesystem::path name;

    bool operator==(const SteppedAside&) const = default;
};

struct RecordedRun {
    std::filesystem::path folder;                        // the run's folder, as the window had it
    std::optional<std::filesystem::path> output_folder;  // where a copying run put its copies
    std::chrono::system_clock::time_point started;
    std::uint64_t sequence = 0;  // higher for every later run
    std::size_t total = 0;       // items in its plan
    // Items carried out: recorded so, or found at their targets as the run
    // left them where it stopped before recording them.
    std::size_t done = 0;
    bool finished = false;  // it ended, through its last item or stopped by the user
    bool undone = false;    // it was taken back already, or an undo found every item back
    // A write failed during the run, which then stopped: the file still
    // names everything the run may have done, and an undo is offered from
    // it as from one that was cut off.
    bool lost = false;
    // A run went without a record of its own after this one (or this file
    // tells of no run at all): no undo is offered from it, nor from any
    // older journal, since none of them is the last run.
    bool superseded = false;
    // The run's plan, as it was recorded before the run began.
    RenamePlan plan;
    // Per folder of the plan, by its id, as the run found it; empty for a
    // journal that does not tell (version 2).
    std::vector<FolderIdentity> folders;
    // What an undo may take back, in plan order; items whose outcome the run
    // never recorded are marked unconfirmed. Items an undo took back already
    // are not among them.
    std::vector<DoneItem> done_items;
    // The hidden names its copies were made under before they took their
    // own, in the output folder: any still there after a kill are leftovers.
    std::vector<std::filesystem::path> temporaries;
    // The hidden names its files stepped aside under where a name changed
    // only in case, run or undo, each with the name the file had before the
    // run: any still there after a kill go back to that name.
    std::vector<SteppedAside> asides;
};

// Reads a journal's bytes, trusting none of them: a name or folder that the
// run could not have had, or a number out of range, makes the journal bad.
// A record cut short or failing its checksum ends the reading and what came
// before stands (`intact`: how many bytes that is); anything else wrong gives
// an empty result and `why` says what.
[[nodiscard]] std::optional<RecordedRun> read_journal(std::string_view bytes, std::string& why,
                                                      std::size_t* intact = nullptr);

}  // namespace zolvane
