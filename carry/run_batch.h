#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "base/plan_item.h"
#include "carry/file_identity.h"
#include "carry/run_recorder.h"
#include "carry/source_status.h"

namespace zolvane::carry_detail {

// A run without a record: one item at a time, its source read just before it.
class NoRecord final : public RunRecorder {
public:
    std::size_t batch_end(std::size_t first) const noexcept override { return first + 1; }
    void before_items(std::size_t, std::span<const std::optional<FileIdentity>>) override {}
    void before_temporary(std::size_t, const std::filesystem::path&) override {}
    void before_publish(std::size_t, const FileIdentity&) override {}
    void after_item(std::size_t, const ItemResult&) override {}
    void stopped_at(std::size_t) override {}
    void finish() override {}
    void taken_back(std::size_t) override {}
    void undo_through() override {}
    bool failed() const noexcept override { return false; }
};

// The batch of items a run has in hand, and the recorder that hears of it.
// The batch's sources are read and recorded before any of them moves: what a
// rename's target holds after a kill is then known to be the run's, or not,
// whether its outcome was recorded or not. A copy's entry is its original.
// Without a recorder, a batch is one item, its source read just before it.
class RunBatch {
public:
    // `recorder`: the run's, or null for a run without a record.
    explicit RunBatch(RunRecorder* recorder) noexcept;
    RunBatch(const RunBatch&) = delete;
    RunBatch& operator=(const RunBatch&) = delete;

    // Reads the sources of the batch that begins at item `first` of `plan`
    // and announces them to the recorder; answers where the batch ends.
    [[nodiscard]] std::size_t begin(const RenamePlan& plan, std::size_t first, VolumeNames& volumes);

    // Of item `k` of the batch in hand: a rename's source as it was read,
    // and the identity announced for it (a rename's source, a copy's
    // original), or none where it could not be read.
    [[nodiscard]] const SourceStatus& status(std::size_t k) const noexcept { return _statuses[k - _first]; }
    [[nodiscard]] const std::optional<FileIdentity>& identity(std::size_t k) const noexcept
    {
        return _identities[k - _first];
    }

    // The run's recorder, or one that records nothing.
    [[nodiscard]] RunRecorder& recorder() noexcept { return *_recorder; }

private:
    NoRecord _no_record;
    RunRecorder* _recorder;
    AheadRecord _ahead;
    std::size_t _first = 0;
    // Only the sources' texts are made here; each item is built as its turn
    // comes, so that a batch holds no more than its statuses.
    std::filesystem::path::string_type _src;
    std::vector<SourceStatus> _statuses;
    std::vector<std::optional<FileIdentity>> _identities;
};

}  // namespace zolvane::carry_detail
