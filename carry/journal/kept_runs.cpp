#include "carry/journal/kept_runs.h"

#include "carry/journal/journal_file.h"
#include "carry/journal/newest_journal.h"

namespace zolvane {

using namespace carry_detail;

std::vector<KeptRun> kept_runs(const StateFolder& state)
{
    std::vector<KeptRun> runs;
    if (!state.is_open()) {
        return runs;
    }
    // Only the newest journal read may be the last run, as when a window starts.
    bool newest = true;
    for (const JournalFile::Name& name : journal_names_newest_first(state)) {
        JournalFile file;
        RecordedRun run;
        std::size_t intact = 0;
        const JournalRead read = read_journal_file(state, name, file, run, intact);
        if (read == JournalRead::skipped) {
            continue;
        }
        KeptRun kept;
        if (read == JournalRead::busy) {
            kept.in_use = true;
            runs.push_back(std::move(kept));
            newest = false;
            continue;
        }
        if (run.superseded && run.total == 0) {
            // The mark of a run that went without a record: no run of its own.
            newest = false;
            continue;
        }
        settle_unconfirmed(run);
        kept.folder = std::move(run.folder);
        kept.started = run.started;
        kept.total = run.total;
        kept.done = run.done;
        kept.undone = run.undone;
        kept.cut_off = !run.finished;
        kept.lost = run.lost;
        kept.offered = newest && !run.superseded && !run.undone && run.done != 0;
        newest = false;
        runs.push_back(std::move(kept));
    }
    return runs;
}

}  // namespace zolvane
