#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "base/plan_item.h"
#include "carry/file_identity.h"
#include "carry/journal/journal_file.h"
#include "carry/run_recorder.h"
#include "carry/state_folder.h"

namespace zolvane {

struct OpenedJournal;

// The journal of one run: written ahead of every item as the run goes, so
// that after a kill at any moment it names every item that may have been
// carried out, and marked when the run has been taken back. One per run, in
// the state folder; the newest ten are kept, and of those never more than
// 256 MiB together by their sizes on disk, the newest always.
//
// A run's batch of items is announced (with each rename's source identity
// and each copy's original) and synced to disk before its first item;
// outcomes follow in the next write. A copy's identity is written, not
// synced, before it takes its name: a kill cannot lose it, and a power cut
// that loses it loses the unsynced copy's contents as well, whose remains an
// undo then keeps. A copy's hidden temporary name is written before the
// file is made, so that a leftover after a kill is found and removed. Should
// a write fail, the journal marks itself lost where it can, and says so
// (lost(), failed()): the run stops before its next item as for a stop, so
// that nothing is done that the file does not name, and what was done stays
// offered for an undo, in this window and after it.
class RunJournal final : public RunRecorder {
public:
    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;

    // A fresh journal for a run of `plan` in `run_folder`, its whole plan and
    // its folders as they are now on disk before this returns. Held for the run: no one else takes it for
    // an interrupted run, or undoes it, until finish().
    [[nodiscard]] static std::unique_ptr<RunJournal> begin(const StateFolder& state,
                                                           const std::filesystem::path& run_folder,
                                                           const RenamePlan& plan, std::error_code& ec);

    // Where the batch that starts at item `first` ends: small at first, so a
    // short run waits for no more than a few items, then growing.
    [[nodiscard]] std::size_t batch_end(std::size_t first) const noexcept override;
    // Items [first, first + sources.size()) are about to be carried out;
    // each rename's entry is the identity of its source, or none. Returns
    // once that is on disk.
    void before_items(std::size_t first, std::span<const std::optional<FileIdentity>> sources) override;
    // The copy of item `index` is about to be made under the hidden `name`.
    void before_temporary(std::size_t index, const std::filesystem::path& name) override;
    // The copy of item `index` is complete and about to take its name.
    void before_publish(std::size_t index, const FileIdentity& copy) override;
    void after_item(std::size_t index, const ItemResult& result) override;
    // A stop came before item `index`: it and the rest of its batch were
    // never attempted.
    void stopped_at(std::size_t index) override;
    // The run has ended: every item had its turn, or a stop came.
    void finish() override;
    // A write of the run's record failed, and the run stopped there.
    [[nodiscard]] bool lost() const noexcept { return _lost; }
    [[nodiscard]] bool failed() const noexcept override { return _lost; }
    // The run will not happen after all: the file goes.
    void discard(const StateFolder& state) noexcept;

    enum class Claim { claimed, busy, undone_already, failed };
    // Takes the journal for an undo, so that no other window undoes the same
    // run meanwhile; `undone_already` when another one has done it.
    [[nodiscard]] Claim claim_for_undo();
    // Item `index` of the plan is back where the run found it; recorded in
    // batches as the undo goes, so that a later undo leaves it alone.
    void taken_back(std::size_t index) override;
    // The undo went through: what it took back goes to disk now, so that a
    // kill before mark_undone() still leaves the run counted undone.
    void undo_through() override;
    // Records the undo done and lets the journal go.
    void mark_undone();
    // Lets the journal go, what was taken back recorded.
    void release() noexcept;

    [[nodiscard]] const std::filesystem::path& path() const noexcept { return _file.path(); }

private:
    friend std::optional<OpenedJournal> open_newest_journal(const StateFolder& state);
    RunJournal() = default;

    void _append(const std::string& bytes, bool sync);
    void _flush_outcomes(std::string& out);
    void _flush_back(bool sync);
    void _mark_lost();

    carry_detail::JournalFile _file;
    std::uint64_t _size = 0;
    std::size_t _total = 0;
    bool _lost = false;
    // Outcomes not yet written, for items [_outcomes_first, ...).
    std::size_t _outcomes_first = 0;
    std::size_t _outcomes_count = 0;
    std::string _outcomes;
    std::string _ahead;  // the bytes of a batch's announcement
    // What was recorded ahead for the current batch, and for the copy just published.
    std::size_t _batch_first = 0;
    std::vector<std::optional<FileIdentity>> _batch;
    std::optional<FileIdentity> _published;
    std::size_t _published_index = 0;
    std::string _back;  // items taken back, not yet written
    std::size_t _back_count = 0;
};

// The most the state folder's journals may take together, by their sizes on
// disk; the newest always stays whatever its size.
inline constexpr std::uint64_t kept_journal_bytes = std::uint64_t{256} << 20;

// Removes the journals beyond the newest ten, and those beyond `budget`
// together, counted from the newest by their real sizes; a journal in use
// by a window stays.
void keep_journals_within_budget(const StateFolder& state, std::uint64_t budget = kept_journal_bytes);

// Leaves a mark that a run is going ahead without a journal, so that no
// older run is offered after it as the last one: a journal of no run, where
// the state folder takes a new file, else a mark in each journal there that
// takes one. Best effort: a state folder that takes nothing keeps no mark.
void mark_run_unrecorded(const StateFolder& state) noexcept;

}  // namespace zolvane
