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
    const std::u8string path = journal.u8string();
    std::cerr << "zolvane: skipped the run journal " << std::string(path.begin(), path.end()) << ": " << why
              << std::endl;
}

}  // namespace

void remove_leftover_temporaries(const std::vector<fs::path>& temporaries) noexcept
{
    for (const fs::path& temporary : temporaries) {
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

void settle_unconfirmed(RecordedRun& run)
{
    for (const DoneItem& done : run.done_items) {
        if (done.unconfirmed && still_as_run_left(run.plan, done)) {
            ++run.done;
        }
    }
}

std::optional<OpenedJournal> open_newest_journal(const StateFolder& state)
{
    if (!state.is_open()) {
        return std::nullopt;
    }
    for (const JournalFile::Name& name : journal_names_newest_first(state)) {
        const fs::path path = state.path() / name;
        std::unique_ptr<RunJournal> journal(new RunJournal);
        if (const std::error_code ec = journal->_file.open(state, name)) {
            _skip_line(path, ec == std::errc::too_many_symbolic_link_levels ? std::string("a link stands in its place")
                                                                            : "it cannot be opened: " + error_text(ec));
            continue;
        }
        JournalFile::Facts facts;
        if (const std::error_code ec = journal->_file.facts(facts)) {
            _skip_line(path, "it cannot be read: " + error_text(ec));
            continue;
        }
        if (!facts.regular) {
            _skip_line(path, "not a regular file");
            continue;
        }
        if (!facts.owned) {
            _skip_line(path, "it belongs to another user");
            continue;
        }
        if (facts.size > journal_size_limit) {
            _skip_line(path, "too large (" + std::to_string(facts.size) + " bytes)");
            continue;
        }
        if (journal->_file.lock(JournalFile::Lock::shared, JournalFile::Wait::no)) {
            return std::nullopt;  // a window is running it or taking it back
        }
        std::string bytes;
        const std::error_code read_error = journal->_file.read(facts.size, bytes);
        journal->_file.unlock();
        if (read_error) {
            _skip_line(path, "it cannot be read: " + error_text(read_error));
            continue;
        }
        std::string why;
        std::size_t intact = 0;
        std::optional<RecordedRun> run = read_journal(bytes, why, &intact);
        if (!run) {
            _skip_line(path, why);
            continue;
        }
        if (run->superseded) {
            return std::nullopt;  // a run without a record came after it, and an older run is not the last
        }
        if (journal_sequence(name) != run->sequence) {
            _skip_line(path, "its name and its plan disagree on its number");
            continue;
        }
        journal->_size = intact;
        journal->_total = run->total;
        OpenedJournal opened{std::move(journal), std::move(*run)};
        remove_leftover_temporaries(opened.run.temporaries);
        put_back_asides(opened.run.asides);
        settle_unconfirmed(opened.run);
        return opened;
    }
    return std::nullopt;
}

}  // namespace zolvane
