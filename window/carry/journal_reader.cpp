/*
 * Reads a run journal back into a RecordedRun, and finds the newest journal worth offering for
 * undo. read_journal checks the header, then walks records framed by a length and a checksum,
 * stopping quietly at the first torn one. The first record must be the plan, and each later record
 * updates a per-item ItemState. From those states it lists, in plan order, the items the run
 * surely did and those it may have done. open_newest_journal tries journal files newest first,
 * skipping each unusable one with a line on standard error, and reads each under a shared lock.
 */
#include "window/carry/run_journal.h"

#include <cstdint>
#include <iostream>
#include <utility>

#include "planning/error_text.h"
#include "window/carry/journal_records.h"
#include "window/carry/take_back.h"

namespace zolvane {

namespace fs = std::filesystem;
using namespace carry_detail;

namespace {

using PathText = fs::path::string_type;
using Clock = std::chrono::system_clock;

// One line for the user, whose system keeps no other trace of it.
void _skip_line(const fs::path& journal, const std::string& why)
{
    // Converted byte by byte from UTF-8, so the path prints the same whatever the native path
    // encoding; std::endl flushes at once.
    const std::u8string path = journal.u8string();
    std::cerr << "zolvane: skipped the run journal " << std::string(path.begin(), path.end()) << ": " << why
              << std::endl;
}

// Rebuilds a point in time from the seconds and nanoseconds the plan stores; duration_cast
// truncates where the clock ticks coarser than a nanosecond.
Clock::time_point _time_point(std::int64_t seconds, std::uint32_t nanoseconds)
{
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(seconds) +
                                                                         std::chrono::nanoseconds(nanoseconds)));
}

// What one item's records said, as the reader gathers them.
struct ItemState {
    // Bits set as records arrive: announced by an ahead, publish or outcomes record,
    // ahead_identity once an ahead or outcomes record carried an identity, published by a publish
    // record, has_outcome by an outcomes record.
    enum : std::uint8_t {
        announced = 1,
        ahead_identity = 2,
        published = 4,
        has_outcome = 8,
    };
    std::uint8_t flags = 0;
    // Meaningful only once has_outcome is set.
    RecordedOutcome outcome = RecordedOutcome::failed;
    FileIdentity identity;  // the latest recorded: ahead, published, then outcome
};

// Decodes the plan record: start time, run folder, the folder table, then each item as an op code
// and a source and a target, each given as a folder number and a name. Any short read, bad value
// or leftover byte fails with `why` set.
bool _read_plan(RecordReader& in, RecordedRun& run, std::vector<RenamePlanItem>& items, std::string& why)
{
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
    std::uint64_t folder_count = 0;
    if (!in.i64(seconds) || !in.u32(nanoseconds) || !in.path(run.folder) || !in.number(folder_count)) {
        why = "its plan is damaged";
        return false;
    }
    // A nanosecond part of a billion or more cannot come from a well-formed time.
    if (nanoseconds >= 1'000'000'000) {
        why = "its plan is damaged";
        return false;
    }
    run.started = _time_point(seconds, nanoseconds);
    // Every entry takes at least one byte, so no count read here can ask for
    // more memory than the file itself holds.
    if (folder_count > in.left()) {
        why = "its plan is damaged";
        return false;
    }
    std::vector<PathText> heads;
    heads.reserve(static_cast<std::size_t>(folder_count));
    for (std::uint64_t i = 0; i < folder_count; ++i) {
        fs::path head;
        if (!in.path(head)) {
            why = "its plan is damaged";
            return false;
        }
        heads.push_back(head.native());
    }
    std::uint64_t count = 0;
    // Each item takes at least five bytes (an op byte, then a folder number and a name for both
    // source and target), so 100 bytes left allow at most 20 items.
    if (!in.number(count) || count > in.left() / 5) {
        why = "its plan is damaged";
        return false;
    }
    items.reserve(static_cast<std::size_t>(count));
    const auto place = [&](fs::path& path) {
        std::uint64_t folder = 0;
        fs::path name;
        // Folder numbers count from 1, so 0 and anything past the table are damage; with two
        // heads, 1 and 2 name heads[0] and heads[1].
        if (!in.number(folder) || folder > heads.size() || folder == 0 || !in.path(name)) {
            return false;
        }
        // Head and name are joined as text, with no separator added between them.
        path = fs::path(heads[static_cast<std::size_t>(folder - 1)] + name.native());
        return true;
    };
    for (std::uint64_t k = 0; k < count; ++k) {
        RenamePlanItem item;
        std::uint8_t op = 0;
        if (!in.u8(op)) {
            why = "its plan is damaged";
            return false;
        }
        switch (static_cast<ItemOp>(op)) {
        case ItemOp::rename: item.op = "rename"; break;
        case ItemOp::copy: item.op = "copy"; break;
        case ItemOp::other: {
            std::string_view text;
            if (!in.bytes(text)) {
                why = "its plan is damaged";
                return false;
            }
            item.op = text;
            break;
        }
        default: why = "its plan is damaged"; return false;
        }
        if (!place(item.src) || !place(item.dst)) {
            why = "its plan is damaged";
            return false;
        }
        items.push_back(std::move(item));
    }
    run.total = items.size();
    // Bytes after the last item mean the record is damaged; the comma expression sets `why` and
    // yields false.
    return in.left() == 0 || (why = "its plan is damaged", false);
}

// Checks that items first to first+count lie within the plan, written as count <= total - first so
// the sum cannot wrap; with total 10 and first 8, count may be at most 2.
bool _read_range(RecordReader& in, std::size_t total, std::uint64_t& first, std::uint64_t& count)
{
    return in.number(first) && in.number(count) && first <= total && count <= total - first;
}

// One record after the plan; false, with `why`, when it makes no sense.
bool _read_record(RecordKind kind, RecordReader& in, RecordedRun& run, std::vector<ItemState>& states, std::string& why)
{
    // Preset, so each bare false below carries this reason.
    why = "a record is damaged";
    switch (kind) {
    case RecordKind::plan: why = "it holds two plans"; return false;
    case RecordKind::ahead: {
        std::uint64_t first = 0;
        std::uint64_t count = 0;
        if (!_read_range(in, states.size(), first, count)) {
            return false;
        }
        for (std::uint64_t k = first; k < first + count; ++k) {
            ItemState& state = states[static_cast<std::size_t>(k)];
            std::uint8_t present = 0;
            // 0 means the source's identity was not taken; anything above 1 is damage.
            if (!in.u8(present) || present > 1) {
                return false;
            }
            state.flags |= ItemState::announced;
            if (present == 1) {
                if (!in.identity(state.identity)) {
                    return false;
                }
                state.flags |= ItemState::ahead_identity;
            }
        }
        return in.left() == 0;
    }
    case RecordKind::publish: {
        std::uint64_t index = 0;
        if (!in.number(index) || index >= states.size()) {
            return false;
        }
        ItemState& state = states[static_cast<std::size_t>(index)];
        // Replaces any identity from an ahead record, since the copy about to take its name is
        // what would then stand at the target.
        if (!in.identity(state.identity)) {
            return false;
        }
        state.flags |= ItemState::announced | ItemState::published;
        return in.left() == 0;
    }
    case RecordKind::outcomes: {
        std::uint64_t first = 0;
        std::uint64_t count = 0;
        if (!_read_range(in, states.size(), first, count)) {
            return false;
        }
        for (std::uint64_t k = first; k < first + count; ++k) {
            ItemState& state = states[static_cast<std::size_t>(k)];
            std::uint8_t outcome = 0;
            if (!in.u8(outcome)) {
                return false;
            }
            // One flag bit says an identity follows; the rest must be a RecordedOutcome no greater
            // than failed.
            const std::uint8_t value = outcome & ~outcome_has_identity;
            if (value > static_cast<std::uint8_t>(RecordedOutcome::failed)) {
                return false;
            }
            if ((outcome & outcome_has_identity) != 0 && !in.identity(state.identity)) {
                return false;
            }
            state.outcome = static_cast<RecordedOutcome>(value);
            state.flags |= ItemState::announced | ItemState::has_outcome;
            if ((outcome & outcome_has_identity) != 0) {
                state.flags |= ItemState::ahead_identity;
            }
        }
        return in.left() == 0;
    }
    case RecordKind::finished: run.finished = true; return in.left() == 0;
    case RecordKind::undone: {
        std::int64_t seconds = 0;
        std::uint32_t nanoseconds = 0;
        // Only the mark counts; the time is read just so the record's length is checked.
        run.undone = true;
        return in.i64(seconds) && in.u32(nanoseconds) && in.left() == 0;
    }
    }
    // Reached only for a kind byte that matches no case above.
    why = "it holds a record of an unknown kind";
    return false;
}

}  // namespace

// Parses a whole journal; on failure it returns nothing, with `why` set. `intact`, when given,
// receives the length of the header plus the whole records read.
std::optional<RecordedRun> read_journal(std::string_view bytes, std::string& why, std::size_t* intact)
{
    if (bytes.size() < journal_header_size || !bytes.starts_with(journal_magic)) {
        why = "not a run journal";
        return std::nullopt;
    }
    RecordReader header(bytes.substr(journal_magic.size(), journal_header_size - journal_magic.size()));
    std::uint32_t version = 0;
    std::uint8_t unit = 0;
    (void)header.u32(version);
    (void)header.u8(unit);
    if (version != journal_version) {
        why = "written in another version of its format (" + std::to_string(version) + ")";
        return std::nullopt;
    }
    // Paths are stored in native units, so the path character width (2 bytes on Windows, 1
    // elsewhere) must match.
    if (unit != sizeof(fs::path::value_type)) {
        why = "written on another kind of system";
        return std::nullopt;
    }

    RecordedRun run;
    std::vector<RenamePlanItem> items;
    std::vector<ItemState> states;
    bool has_plan = false;
    std::string_view rest = bytes.substr(journal_header_size);
    // Each record is a 4-byte size, a body of that many bytes (a kind byte, then its fields) and a
    // 4-byte checksum of the body.
    while (rest.size() >= 4) {
        RecordReader frame(rest);
        std::uint32_t size = 0;
        (void)frame.u32(size);
        // A record cut short, or one whose checksum fails: the run (or the
        // machine) stopped while it was being written. What came before stands.
        if (size == 0 || size > rest.size() - 4 || rest.size() - 4 - size < 4) {
            // With 20 bytes left, a size of 12 leaves exactly 4 bytes for the checksum and passes;
            // a size of 13 leaves 3 and stops here.
            break;
        }
        const std::string_view body = rest.substr(4, size);
        RecordReader check(rest.substr(4 + size, 4));
        std::uint32_t sum = 0;
        (void)check.u32(sum);
        if (crc32(body) != sum) {
            break;
        }
        rest.remove_prefix(std::size_t{8} + size);

        RecordReader in(body.substr(1));
        const auto kind = static_cast<RecordKind>(static_cast<std::uint8_t>(body.front()));
        // Later records number items of the plan, so nothing before it can be read.
        if (!has_plan) {
            if (kind != RecordKind::plan) {
                why = "it does not begin with its plan";
                return std::nullopt;
            }
            if (!_read_plan(in, run, items, why)) {
                return std::nullopt;
            }
            states.resize(items.size());
            has_plan = true;
            continue;
        }
        if (!_read_record(kind, in, run, states, why)) {
            return std::nullopt;
        }
    }
    if (!has_plan) {
        why = "it ends before its plan is complete";
        return std::nullopt;
    }
    // Excludes any torn tail, so appends made after this read start at the end of the last whole
    // record.
    if (intact != nullptr) {
        *intact = bytes.size() - rest.size();
    }

    for (std::size_t k = 0; k < items.size(); ++k) {
        const ItemState& state = states[k];
        // The identity kept in the state is the latest recorded, whether from ahead, publish or
        // outcomes.
        const bool has_identity = (state.flags & (ItemState::ahead_identity | ItemState::published)) != 0;
        if ((state.flags & ItemState::has_outcome) != 0) {
            // Skipped and failed items leave nothing to take back; a done item with no recorded
            // identity gets an empty one.
            if (state.outcome == RecordedOutcome::done) {
                ++run.done;
                run.done_items.push_back({std::move(items[k]), has_identity ? state.identity : FileIdentity{}, false});
            }
            continue;
        }
        // Announced but never reported: judged later by what stands at its
        // target. A copy counts only once it was about to take its name; a
        // rename by its source, which keeps its identity under the new name.
        const bool is_copy = items[k].op == "copy";
        const bool judged = is_copy ? (state.flags & ItemState::published) != 0
                                    : (state.flags & ItemState::ahead_identity) != 0 && items[k].op == "rename";
        // Ops other than rename and copy are never judged, so they are left out.
        if ((state.flags & ItemState::announced) != 0 && judged) {
            run.done_items.push_back({std::move(items[k]), state.identity, true});
        }
    }
    return run;
}

// read_journal counted the confirmed items; this adds each unconfirmed one whose target still
// holds what the run left, by the test take_back uses.
void settle_unconfirmed(RecordedRun& run)
{
    for (const DoneItem& done : run.done_items) {
        if (done.unconfirmed && still_as_run_left(done)) {
            ++run.done;
        }
    }
}

// Returns nothing when the state folder is not open, when no journal can be used, or when the
// newest usable one is locked.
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
        // Any failure to take the shared lock without waiting ends the search; older journals are
        // not tried.
        if (journal->_file.lock(JournalFile::Lock::shared, JournalFile::Wait::no)) {
            return std::nullopt;  // a window is running it or taking it back
        }
        std::string bytes;
        const std::error_code read_error = journal->_file.read(facts.size, bytes);
        // Released once read, so the returned journal holds no lock; claim_for_undo takes it again
        // and rereads before anything changes.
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
        // Later appends and truncations work from here, past any torn tail.
        journal->_size = intact;
        journal->_total = run->total;
        OpenedJournal opened{std::move(journal), std::move(*run)};
        settle_unconfirmed(opened.run);
        return opened;
    }
    return std::nullopt;
}

}  // namespace zolvane
