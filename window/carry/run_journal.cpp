#include "window/carry/run_journal.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <random>
#include <utility>

#include "window/carry/journal_records.h"

namespace zolvane {

namespace fs = std::filesystem;
using namespace carry_detail;

namespace {

using PathText = fs::path::string_type;
using Clock = std::chrono::system_clock;

constexpr std::size_t kept_journals = 10;
constexpr std::size_t first_batch = 64;
constexpr std::size_t largest_batch = 16384;
// Room for each item's records after the plan: one identity ahead or at
// publishing, one with its outcome, and their framing.
constexpr std::uint64_t room_per_item = 2 * (2 + 61) + 16;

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

// UTC to the nanosecond, so that names sort as the runs began, then a random
// part so that two windows starting together never want the same name.
PathText _journal_name(Clock::time_point at)
{
    const auto [seconds, nanoseconds] = _unix_time(at);
    const auto whole = static_cast<std::time_t>(seconds);
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &whole);
#else
    gmtime_r(&whole, &utc);
#endif
    std::random_device source;
    char text[64];
    std::snprintf(text, sizeof text, "run-%04d%02d%02dT%02d%02d%02d.%09uZ-%08x.journal", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<unsigned>(nanoseconds),
                  static_cast<unsigned>(source()));
    return fs::path(text).native();
}

ItemOp _op_code(std::string_view op)
{
    if (op == "rename") {
        return ItemOp::rename;
    }
    if (op == "copy") {
        return ItemOp::copy;
    }
    return ItemOp::other;
}

std::string _plan_record(Clock::time_point started, const fs::path& run_folder, const RenamePlan& plan)
{
    std::string record;
    const std::size_t start = open_record(record, RecordKind::plan);
    RecordWriter writer(record);
    const auto [seconds, nanoseconds] = _unix_time(started);
    writer.i64(seconds);
    writer.u32(nanoseconds);
    writer.path(run_folder);
    // Folders once each, as the plan keeps them, and items by their numbers
    // (counted from 1): a run has thousands of files in one or two folders.
    writer.number(plan.folder_count());
    for (std::uint32_t id = 0; id < plan.folder_count(); ++id) {
        writer.text(plan.folder(id));
    }
    writer.number(plan.size());
    for (std::size_t k = 0; k < plan.size(); ++k) {
        const ItemOp op = _op_code(plan.op(k));
        writer.u8(static_cast<std::uint8_t>(op));
        if (op == ItemOp::other) {
            writer.bytes(plan.op(k));
        }
        writer.number(std::uint64_t{plan.src_folder_id(k)} + 1);
        writer.text(plan.src_name(k));
        writer.number(std::uint64_t{plan.dst_folder_id(k)} + 1);
        writer.text(plan.dst_name(k));
    }
    close_record(record, start);
    return record;
}

std::string _header()
{
    std::string header(journal_magic);
    RecordWriter writer(header);
    writer.u32(journal_version);
    writer.u8(static_cast<std::uint8_t>(sizeof(fs::path::value_type)));
    return header;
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
    const std::string bytes = _header() + _plan_record(started, run_folder, plan);
    if (bytes.size() + room_per_item * plan.size() > journal_size_limit) {
        ec = std::make_error_code(std::errc::file_too_large);
        return nullptr;
    }
    std::unique_ptr<RunJournal> journal(new RunJournal);
    for (int attempt = 0;; ++attempt) {
        ec = journal->_file.create(state, _journal_name(started));
        if (ec != std::errc::file_exists || attempt == 15) {
            break;
        }
    }
    if (ec) {
        return nullptr;
    }
    journal->_total = plan.size();
    // Held for the run, so that a window starting meanwhile does not take it
    // for an interrupted one. The file is new: no one else holds it for long.
    ec = journal->_file.lock(JournalFile::Lock::exclusive, JournalFile::Wait::yes);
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
        const JournalFile::Name name = journal->path().filename().native();
        journal.reset();
        remove_journal(state, name);
        return nullptr;
    }
    journal->_size = bytes.size();

    const std::vector<JournalFile::Name> journals = journal_names_newest_first(state);
    for (std::size_t k = kept_journals; k < journals.size(); ++k) {
        remove_journal(state, journals[k]);
    }
    return journal;
}

void RunJournal::_append(const std::string& bytes, bool sync)
{
    if (_lost || bytes.empty()) {
        return;
    }
    if (_size + bytes.size() > journal_size_limit || _file.append(bytes) || (sync && _file.sync())) {
        // Cut back to the last whole record, so that a later mark lands
        // where a reader still finds it.
        _lost = true;
        (void)_file.truncate(_size);
        return;
    }
    _size += bytes.size();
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
    // The last batch's outcomes go in the same write.
    std::string out;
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
    }
    RecordWriter writer(_outcomes);
    if (result.outcome == ItemOutcome::done && recorded != result.made) {
        writer.u8(outcome | outcome_has_identity);
        writer.identity(result.made);
    } else {
        writer.u8(outcome);
    }
    ++_outcomes_count;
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
    return Claim::claimed;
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
    // Even after a failed write. A torn record (of a run that was cut
    // short, or of that write) goes first, so that readers find the mark,
    // which keeps a later window from offering the undo again.
    _lost = false;
    (void)_file.truncate(_size);
    _append(out, true);
    release();
}

void RunJournal::release() noexcept { _file.unlock(); }

}  // namespace zolvane
