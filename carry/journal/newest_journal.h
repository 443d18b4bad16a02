#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "carry/journal/journal_reader.h"
#include "carry/journal/run_journal.h"
#include "carry/state_folder.h"

namespace zolvane {

// Removes the copies' temporaries a run left behind when it was killed
// (RecordedRun::temporaries): only a regular file under exactly a recorded
// hidden name in the run's output folder, never anything else.
void remove_leftover_temporaries(const std::vector<std::filesystem::path>& temporaries) noexcept;

// Gives each file a run or an undo left under a hidden name, where a name was
// to change only in case, its name back (RecordedRun::asides): only a regular
// file under exactly a recorded name, and never over another entry; one that
// cannot go back stays hidden, and is named on standard error.
void put_back_asides(const std::vector<SteppedAside>& asides) noexcept;

// The newest journal in the state folder and what it tells, checked against
// the disk where the run stopped before recording outcomes, its leftover
// temporaries removed. None when the newest is in use by another window, or
// a run went without a record after it. A
// journal that cannot be read is skipped with one line on standard error,
// and the next newest is read.
struct OpenedJournal {
    std::unique_ptr<RunJournal> journal;
    RecordedRun run;
};
[[nodiscard]] std::optional<OpenedJournal> open_newest_journal(const StateFolder& state);

// How reading one journal of the state folder went: `skipped` with a line
// on standard error where it cannot be trusted, `busy` where a window holds
// it for a run or an undo.
enum class JournalRead { read, skipped, busy };
[[nodiscard]] JournalRead read_journal_file(const StateFolder& state, const carry_detail::JournalFile::Name& name,
                                            carry_detail::JournalFile& file, RecordedRun& run, std::size_t& intact);

// Counts among the done the unconfirmed items whose targets hold what the run
// would have left there.
void settle_unconfirmed(RecordedRun& run);

}  // namespace zolvane
