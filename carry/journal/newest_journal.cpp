/*
 * Reads back the run journals kept in the state folder. read_journal_file puts one journal through
 * a fixed series of checks (it opens, is a regular file, is owned, is within the size limit, is
 * not locked by another window, parses, and its name's number matches its plan) and reports it
 * read, skipped or busy. open_newest_journal walks the names newest first and passes over skipped
 * ones. It gives up on a busy or superseded journal, so an older run is never returned past one.
 * On success it removes the run's leftover temporaries, puts back its hidden asides, then counts
 * its unconfirmed items.
 */
#include "carry/journal/newest_journal.h"

#include <iostream>
#include <string>
#include <utility>

#include "base/error_text.h"
#include "carry/journal/journal_records.h"
#include "carry/move_no_replace.h"
#include "carry/take_back.h"
#include "carry/temporary_name.h"

namespace zolvane {

namespace fs = std::filesystem;
using namespace carry_detail;

namespace {

// One line for the user, whose system keeps no other trace of it.
void _skip_line(const fs::path& journal, const std::string& why)
{
    // The path's UTF-8 bytes are copied into a std::string as they are, so the line shows the same
    // bytes whatever the native path type is.
    const std::u8string path = journal.u8string();
    std::cerr << "zolvane: skipped the run journal " << std::string(path.begin(), path.end()) << ": " << why
              << std::endl;
}

}  // namespace

void remove_leftover_temporaries(const std::vector<fs::path>& temporaries) noexcept
{
    for (const fs::path& temporary : temporaries) {
        // Only there to pick the non-throwing overload: an entry whose status cannot be read
        // reports no regular type and is left alone.
        std::error_code ec;
        // Not followed: a link planted under the name goes nowhere.
        if (fs::symlink_status(temporary, ec).type() == fs::file_type::regular) {
            remove_temporary(temporary);
        }
    }
}

void put_back_asides(const std::vector<SteppedAside>& asides) noexcept
{
    for (const SteppedAside& aside : asides) {
        std::error_code ec;
        if (fs::symlink_status(aside.hidden, ec).type() != fs::file_type::regular) {
            continue;
        }
        // A nonzero code means the file stays under its hidden name; the message is built inside
        // try because building it may throw, and this function is noexcept.
        if (const std::error_code failed = move_no_replace(aside.hidden, aside.name)) {
            try {
                const std::u8string hidden = aside.hidden.u8string();
                std::cerr << "zolvane: a file stays under the hidden name " << std::string(hidden.begin(), hidden.end())
                          << ": " << error_text(failed) << std::endl;
            } catch (...) {
            }
        }
    }
}

// Adds to run.done without resetting it, so calling it twice on the same run counts those items
// twice.
void settle_unconfirmed(RecordedRun& run)
{
    for (const DoneItem& done : run.done_items) {
        if (done.unconfirmed && still_as_run_left(run.plan, done)) {
            ++run.done;
        }
    }
}

JournalRead read_journal_file(const StateFolder& state, const JournalFile::Name& name, JournalFile& file,
                              RecordedRun& run, std::size_t& intact)
{
    const fs::path path = state.path() / name;
    if (const std::error_code ec = file.open(state, name)) {
        _skip_line(path, ec == std::errc::too_many_symbolic_link_levels ? std::string("a link stands in its place")
                                                                        : "it cannot be opened: " + error_text(ec));
        return JournalRead::skipped;
    }
    JournalFile::Facts facts;
    if (const std::error_code ec = file.facts(facts)) {
        _skip_line(path, "it cannot be read: " + error_text(ec));
        return JournalRead::skipped;
    }
    if (!facts.regular) {
        _skip_line(path, "not a regular file");
        return JournalRead::skipped;
    }
    if (!facts.owned) {
        _skip_line(path, "it belongs to another user");
        return JournalRead::skipped;
    }
    if (facts.size > journal_size_limit) {
        _skip_line(path, "too large (" + std::to_string(facts.size) + " bytes)");
        return JournalRead::skipped;
    }
    // Any failure to take the shared lock without waiting is reported as busy, not only
    // contention.
    if (file.lock(JournalFile::Lock::shared, JournalFile::Wait::no)) {
        return JournalRead::busy;  // a window is running it or taking it back
    }
    std::string bytes;
    const std::error_code read_error = file.read(facts.size, bytes);
    // The shared hold is dropped as soon as the bytes are in memory; parsing needs no lock.
    file.unlock();
    if (read_error) {
        _skip_line(path, "it cannot be read: " + error_text(read_error));
        return JournalRead::skipped;
    }
    std::string why;
    std::optional<RecordedRun> recorded = read_journal(bytes, why, &intact);
    if (!recorded) {
        _skip_line(path, why);
        return JournalRead::skipped;
    }
    // A superseded journal is a bare mark and carries no number to compare. Otherwise a name
    // holding 7 must hold a plan whose sequence is 7.
    if (!recorded->superseded && journal_sequence(name) != recorded->sequence) {
        _skip_line(path, "its name and its plan disagree on its number");
        return JournalRead::skipped;
    }
    run = std::move(*recorded);
    return JournalRead::read;
}

std::optional<OpenedJournal> open_newest_journal(const StateFolder& state)
{
    if (!state.is_open()) {
        return std::nullopt;
    }
    for (const JournalFile::Name& name : journal_names_newest_first(state)) {
        std::unique_ptr<RunJournal> journal(new RunJournal);
        RecordedRun run;
        std::size_t intact = 0;
        const JournalRead read = read_journal_file(state, name, journal->_file, run, intact);
        if (read == JournalRead::skipped) {
            continue;
        }
        if (read == JournalRead::busy) {
            return std::nullopt;
        }
        // A bare mark left by mark_run_unrecorded is superseded too, so a newest mark also yields
        // none.
        if (run.superseded) {
            return std::nullopt;  // a run without a record came after it, and an older run is not the last
        }
        // Later appends, and claim_for_undo's truncate, start after the last whole record, not
        // after a torn tail.
        journal->_size = intact;
        journal->_total = run.total;
        OpenedJournal opened{std::move(journal), std::move(run)};
        remove_leftover_temporaries(opened.run.temporaries);
        put_back_asides(opened.run.asides);
        settle_unconfirmed(opened.run);
        return opened;
    }
    return std::nullopt;
}

}  // namespace zolvane
