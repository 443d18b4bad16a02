#include "carry/journal/run_journal.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <random>
#include <utility>

#include "carry/carry_out.h"
#include "carry/journal/journal_reader.h"
#include "carry/journal/journal_records.h"

namespace zolvane {

namespace fs = std::filesystem;
using namespace carry_detail;

namespace {

using PathText = fs::path::string_type;
using Clock = std::chrono::system_clock;

constexpr std::size_t kept_journals = 10;
constexpr std::size_t first_batch = 64;
constexpr std::size_t largest_batch = 16384;
// Room for each item's records after the plan, to refuse at the start a run
// whose journal would outgrow what a reader takes. A rename: its identity
// ahead, one with its outcome, and their framing. A copy: its original
// ahead, its temporary's name, the copy at publishing and with its outcome.
constexpr std::uint64_t room_per_rename = 2 * (2 + largest_identity_size) + 16;
constexpr std::uint64_t room_per_copy = 3 * (2 + largest_identity_size) + (16 + 40) + 24;

std::pair<std::int64_t, std::uint32_t> _unix_time(Clock::time_point at)
{
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
    std::int64_t seconds = since / 1'000'000'000;
    std::int64_t nanoseconds = since % 1'000'000'000;
    if (nanoseconds < 0) {
        --seconds;
        nanoseconds += 1'000'000'000;
    }
    return {seconds, static_cast<std::uint32_t>(nanoseconds)};
}

// The sequence first, so that names sort as the runs were begun whatever
// the clock says, then a random part so that two windows beginning together
// never want the same name.
PathText _journal_name(std::uint64_t sequence)
{
    std::random_device source;
    char text[64];
    std::snprintf(text, sizeof text, "run-%016llu-%08x.journal", static_cast<unsigned long long>(sequence),
                  static_cast<unsigned>(source()));
    return fs::path(text).native();
}

// The folder a plan's copies go to, as the plan keeps it.
std::optional<PathText> _output_folder(const RenamePlan& plan)
{
    for (std::size_t k = 0; k < plan.size(); ++k) {
        if (plan.op(k) == Op::copy) {
            return plan.folder(plan.dst_folder_id(k));
        }
    }
    return std::nullopt;
}

// Appended to `record`, which has room made for it first: a plan of a
// hundred thousand names is megabytes.
void _plan_record(std::string& record, Clock::time_point started, std::uint64_t sequence, const fs::path& run_folder,
                  const RenamePlan& plan)
{
    std::size_t size = 64 + run_folder.native().size() * sizeof(fs::path::value_type);
    for (std::uint32_t id = 0; id < plan.folder_count(); ++id) {
        size += 10 + plan.folder(id).size() * sizeof(fs::path::value_type);
    }
    for (std::size_t k = 0; k < plan.size(); ++k) {
        // The operation, and two numbers of at most five bytes before each name.
        size += 1 + 2 * 10 + (plan.src_name(k).size() + plan.dst_name(k).size()) * sizeof(fs::path::value_type);
    }
    record.reserve(record.size() + size);
    const std::size_t start = open_record(record, RecordKind::plan);
    RecordWriter writer(record);
    const auto [seconds, nanoseconds] = _unix_time(started);
    writer.i64(seconds);
    writer.u32(nanoseconds);
    writer.number(sequence);
    writer.path(run_folder);
    const std::optional<PathText> output = _output_folder(plan);
    writer.u8(output ? 1 : 0);
    if (output) {
        writer.text(*output);
    }
    // Folders once each, as the plan keeps them, and items by their numbers
    // (counted from 1): a run has thousands of files in one or two folders.
    writer.number(plan.folder_count());
    for (std::uint32_t id = 0; id < plan.folder_count(); ++id) {
        writer.text(plan.folder(id));
    }
    writer.number(plan.size());
    for (std::size_t k = 0; k < plan.size(); ++k) {
        writer.u8(static_cast<std::uint8_t>(plan.op(k) == Op::copy ? ItemOp::copy : ItemOp::rename));
        writer.number(std::uint64_t{plan.src_folder_id(k)} + 1);
        writer.text(plan.src_name(k));
        writer.number(std::uint64_t{plan.dst_folder_id(k)} + 1);
        writer.text(plan.dst_name(k));
    }
    close_record(record, start);
}

// Each folder of the plan as it is now, so that an undo can tell the disk
// the run met from an empty folder left where it was mounted.
void _folders_record(std::string& record, const RenamePlan& plan)
{
    const std::size_t start = open_record(record, RecordKind::folders);
    RecordWriter writer(record);
    writer.number(plan.folder_count());
    for (std::uint32_t id = 0; id < plan.folder_count(); ++id) {
        FolderIdentity folder;
        if (identify_folder(fs::path(plan.folder(id)).parent_path(), folder)) {
            writer.u8(0);
            continue;
        }
        writer.u8(1);
        writer.u32(static_cast<std::uint32_t>(folder.file_system));
        writer.identity(folder.identity);
    }
    close_record(record, start);
}

std::string _header()
{
    std::string header(journal_magic);
    RecordWriter writer(header);
    writer.u32(journal_version);
    writer.u8(static_cast<std::uint8_t>(sizeof(fs::path::value_type)));
    return header;
}

// One past the newest. Only a planted name can hold the very largest number;
// after it, runs take that number again, and their names' random parts
// decide between them.
std::uint64_t _next_sequence(const StateFolder& state)
{
    const std::vector<JournalFile::Name> journals = journal_names_newest_first(state);
    const std::optional<std::uint64_t> newest = journals.empty() ? std::nullopt : journal_sequence(journals.front());
    return newest ? std::min(*newest + 1, largest_journal_sequence) : 1;
}

}  // namespace

std::unique_ptr<RunJournal> RunJournal::begin(const StateFolder& state, const fs::path& run_folder,
                                              const RenamePlan& plan, std::error_code& ec)
{
    ec.clear();
    if (!state.is_open()) {
        ec = std::make_error_code(std::errc::bad_file_descriptor);
        return nullptr;
    }
    const Clock::time_point started = Clock::now();
    std::unique_ptr<RunJournal> journal(new RunJournal);
    std::uint64_t sequence = _next_sequence(state);
    for (int attempt = 0;; ++attempt) {
        ec = journal->_file.create(state, _journal_name(sequence));
        if (ec != std::errc::file_exists || attempt == 15) {
            break;
        }
        // Another window took this number meanwhile.
        sequence = std::min(std::max(sequence + 1, _next_sequence(state)), largest_journal_sequence);
    }
    if (ec) {
        return nullptr;
    }
    // The folder as the plan holds it, which is what an undo touches; the
    // caller's text of it only for a plan with nothing in it.
    const fs::path folder = plan.empty() ? run_folder : fs::path(plan.folder(plan.src_folder_id(0))).parent_path();
    std::string bytes = _header();
    _plan_record(bytes, started, sequence, folder, plan);
    _folders_record(bytes, plan);
    std::uint64_t planned_size = bytes.size();
    for (std::size_t k = 0; k < plan.size(); ++k) {
        planned_size += plan.op(k) == Op::copy ? room_per_copy : room_per_rename;
    }
    journal->_total = plan.size();
    // Held for the run, so that a window starting meanwhile does not take it
    // for an interrupted one. The file is new: no one else holds it for long.
    if (planned_size > journal_size_limit) {
        ec = std::make_error_code(std::errc::file_too_large);
    }
    if (!ec) {
        ec = journal->_file.lock(JournalFile::Lock::exclusive, JournalFile::Wait::yes);
    }
    if (!ec) {
        ec = journal->_file.append(bytes);
    }
    if (!ec) {
        ec = journal->_file.sync();
    }
    if (!ec) {
        ec = sync_folder(state);
    }
    if (ec) {
        journal->discard(state);
        return nullptr;
    }
    journal->_size = bytes.size();
    keep_journals_within_budget(state);
    return journal;
}

void keep_journals_within_budget(const StateFolder& state, std::uint64_t budget)
{
    const std::vector<JournalFile::Name> journals = journal_names_newest_first(state);
    std::uint64_t total = 0;
    for (std::size_t k = 0; k < journals.size(); ++k) {
        JournalFile file;
        JournalFile::Facts facts;
        if (!file.open(state, journals[k]) && !file.facts(facts)) {
            total += facts.size;
        }
        file = {};
        if (k > 0 && (k >= kept_journals || total > budget)) {
            remove_journal(state, journals[k]);
        }
    }
}

void mark_run_unrecorded(const StateFolder& state) noexcept
{
    try {
        if (!state.is_open()) {
            return;
        }
        // A journal of no run, the newest: it keeps every older one from
        // being offered.
        std::string bare = _header();
        const std::size_t start = open_record(bare, RecordKind::lost);
        close_record(bare, start);
        const JournalFile::Name name = _journal_name(_next_sequence(state));
        JournalFile file;
        if (!file.create(state, name)) {
            if (!file.append(bare) && !file.sync() && !sync_folder(state)) {
                return;
            }
            file = {};
            remove_journal_entry(state, name);
        }
        // A folder that takes no new file may still let its journals grow:
        // the newest one that reads is marked, after its last whole record
        // so that a torn one does not hide the mark.
        std::string mark;
        const std::size_t mark_start = open_record(mark, RecordKind::superseded);
        close_record(mark, mark_start);
        for (const JournalFile::Name& journal : journal_names_newest_first(state)) {
            JournalFile older;
            JournalFile::Facts facts;
            if (older.open(state, journal) || older.facts(facts) || !facts.regular || !facts.owned ||
                facts.size > journal_size_limit || older.lock(JournalFile::Lock::exclusive, JournalFile::Wait::no)) {
                continue;
            }
            std::string bytes;
            std::string why;
            std::size_t intact = 0;
            if (older.read(facts.size, bytes) || !read_journal(bytes, why, &intact)) {
                continue;
            }
            if (!older.truncate(intact) && !older.append(mark)) {
                (void)older.sync();
            }
            return;
        }
    } catch (...) {
        // Without memory for the mark, an older run may be offered; its
        // undo still touches only files as that run left them.
    }
}

void RunJournal::discard(const StateFolder& state) noexcept
{
    const JournalFile::Name name = path().filename().native();
    _file = {};
    remove_journal(state, name);
}

void RunJournal::_append(const std::string& bytes, bool sync)
{
    if (_lost || bytes.empty()) {
        return;
    }
    if (_size + bytes.size() > journal_size_limit || _file.append(bytes) || (sync && _file.sync())) {
        _mark_lost();
        return;
    }
    _size += bytes.size();
}

// Cut back to the last whole record and marked lost there, where the disk
// still takes that much. The run stops before its next item (failed()), so
// what is on disk names everything it may have done, and is kept whole: the
// file is never cut further back to make room for the mark.
void RunJournal::_mark_lost()
{
    _lost = true;
    std::string mark;
    const std::size_t start = open_record(mark, RecordKind::lost);
    close_record(mark, start);
    if (!_file.truncate(_size) && !_file.append(mark) && !_file.sync()) {
        _size += mark.size();
    }
}

std::size_t RunJournal::batch_end(std::size_t first) const noexcept
{
    const std::size_t size = std::clamp(first, first_batch, largest_batch);
    return first + std::min(size, _total - std::min(first, _total));
}

void RunJournal::_flush_outcomes(std::string& out)
{
    if (_outcomes_count == 0) {
        return;
    }
    const std::size_t start = open_record(out, RecordKind::outcomes);
    RecordWriter writer(out);
    writer.number(_outcomes_first);
    writer.number(_outcomes_count);
    out += _outcomes;
    close_record(out, start);
    _outcomes_first += _outcomes_count;
    _outcomes_count = 0;
    _outcomes.clear();
}

void RunJournal::before_items(std::size_t first, std::span<const std::optional<FileIdentity>> sources)
{
    // The last batch's outcomes go in the same write, in a buffer that keeps
    // its room from batch to batch.
    std::string& out = _ahead;
    out.clear();
    out.reserve(_outcomes.size() + sources.size() * (1 + largest_identity_size) + 64);
    _flush_outcomes(out);
    const std::size_t start = open_record(out, RecordKind::ahead);
    RecordWriter writer(out);
    writer.number(first);
    writer.number(sources.size());
    for (const std::optional<FileIdentity>& source : sources) {
        writer.u8(source ? 1 : 0);
        if (source) {
            writer.identity(*source);
        }
    }
    close_record(out, start);
    _append(out, true);
    _batch_first = first;
    _batch.assign(sources.begin(), sources.end());
    _outcomes_first = first;
}

void RunJournal::before_temporary(std::size_t index, const fs::path& name)
{
    std::string out;
    const std::size_t start = open_record(out, RecordKind::temporary);
    RecordWriter writer(out);
    writer.number(index);
    writer.path(name);
    close_record(out, start);
    _append(out, false);
}

void RunJournal::before_publish(std::size_t index, const FileIdentity& copy)
{
    std::string out;
    const std::size_t start = open_record(out, RecordKind::publish);
    RecordWriter writer(out);
    writer.number(index);
    writer.identity(copy);
    close_record(out, start);
    _append(out, false);
    _published = copy;
    _published_index = index;
}

void RunJournal::after_item(std::size_t index, const ItemResult& result)
{
    if (index != _outcomes_first + _outcomes_count) {
        std::string out;
        _flush_outcomes(out);
        _append(out, false);
        _outcomes_first = index;
    }
    auto outcome = static_cast<std::uint8_t>(RecordedOutcome::failed);
    std::optional<FileIdentity> recorded;
    switch (result.outcome) {
    case ItemOutcome::done:
        outcome = static_cast<std::uint8_t>(RecordedOutcome::done);
        if (_published && _published_index == index) {
            recorded = _published;
        } else if (index >= _batch_first && index - _batch_first < _batch.size()) {
            recorded = _batch[index - _batch_first];
        }
        break;
    case ItemOutcome::skipped: outcome = static_cast<std::uint8_t>(RecordedOutcome::skipped); break;
    case ItemOutcome::failed: break;
    case ItemOutcome::stopped: outcome = static_cast<std::uint8_t>(RecordedOutcome::not_attempted); break;
    }
    RecordWriter writer(_outcomes);
    if (result.outcome == ItemOutcome::done && recorded != result.made) {
        writer.u8(outcome | outcome_has_identity);
        writer.identity(result.made);
    } else {
        writer.u8(outcome);
    }
    ++_outcomes_count;
    // A copy's name changed its change time after it was published, so only
    // this record vouches for it; written at once (copies are slow anyway),
    // so that a kill leaves few copies that an undo must keep for want of it.
    if (_published && _published_index == index && result.outcome == ItemOutcome::done) {
        std::string out;
        _flush_outcomes(out);
        _append(out, false);
    }
}

void RunJournal::stopped_at(std::size_t index)
{
    const std::size_t end = _batch_first + _batch.size();
    for (std::size_t k = index; k < end; ++k) {
        after_item(k, {ItemOutcome::stopped, {}, {}});
    }
}

void RunJournal::finish()
{
    std::string out;
    _flush_outcomes(out);
    const std::size_t start = open_record(out, RecordKind::finished);
    close_record(out, start);
    _append(out, true);
    release();
}

RunJournal::Claim RunJournal::claim_for_undo()
{
    if (const std::error_code ec = _file.lock(JournalFile::Lock::exclusive, JournalFile::Wait::no)) {
        return ec == std::errc::resource_unavailable_try_again ? Claim::busy : Claim::failed;
    }
    // Another window may have read the same journal at its start and taken
    // the run back since.
    JournalFile::Facts facts;
    std::string bytes;
    std::string why;
    if (!_file.facts(facts) && facts.size <= journal_size_limit && !_file.read(facts.size, bytes)) {
        if (const std::optional<RecordedRun> run = read_journal(bytes, why); run && run->undone) {
            release();
            return Claim::undone_already;
        }
    }
    // What the undo records goes after the last whole record, not after a
    // torn one that would hide it. A run whose record failed tries again:
    // its disk may take the undo's records by now.
    _lost = false;
    (void)_file.truncate(_size);
    return Claim::claimed;
}

void RunJournal::taken_back(std::size_t index)
{
    RecordWriter(_back).number(index);
    // Written now and then without a sync: after a kill, an item whose
    // record did not make it is found back by the next undo all the same.
    if (++_back_count == 4096) {
        _flush_back(false);
    }
}

void RunJournal::undo_through() { _flush_back(true); }

void RunJournal::_flush_back(bool sync)
{
    if (_back_count == 0) {
        return;
    }
    std::string out;
    const std::size_t start = open_record(out, RecordKind::back);
    RecordWriter writer(out);
    writer.number(_back_count);
    out += _back;
    close_record(out, start);
    _back.clear();
    _back_count = 0;
    _append(out, sync);
}

void RunJournal::mark_undone()
{
    std::string out;
    const std::size_t start = open_record(out, RecordKind::undone);
    RecordWriter writer(out);
    const auto [seconds, nanoseconds] = _unix_time(Clock::now());
    writer.i64(seconds);
    writer.u32(nanoseconds);
    close_record(out, start);
    _back.clear();
    _back_count = 0;
    // A torn record (of a run that was cut short) goes first, so that
    // readers find the mark, which keeps a later window from offering the
    // undo again.
    if (!_lost) {
        (void)_file.truncate(_size);
    }
    _append(out, true);
    _file.unlock();
}

void RunJournal::release() noexcept
{
    try {
        _flush_back(true);
    } catch (...) {
        // Without memory for the record, the next undo finds these items
        // back on disk instead.
    }
    _file.unlock();
}

}  // namespace zolvane
