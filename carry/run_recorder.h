#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>

#include "carry/file_identity.h"

namespace zolvane {

struct ItemResult;

// What a run or an undo tells as it goes, so that a record of it outlives
// the window: the run's journal listens through this. A run announces each
// batch of items before the first of them is touched, with each rename's
// source identity and each copy's original, so that after a kill at any
// moment the record names every item that may have been carried out.
class RunRecorder {
public:
    virtual ~RunRecorder() = default;

    // Where the batch that starts at item `first` ends.
    [[nodiscard]] virtual std::size_t batch_end(std::size_t first) const noexcept = 0;
    // Items [first, first + sources.size()) are about to be carried out.
    virtual void before_items(std::size_t first, std::span<const std::optional<FileIdentity>> sources) = 0;
    // The copy of item `index` is about to be made under the hidden `name`
    // in its target's folder, to take its final name when complete; or the
    // file of rename `index`, whose name changes only in case, is about to
    // step aside under it, run or undo, to take its other name next.
    virtual void before_temporary(std::size_t index, const std::filesystem::path& name) = 0;
    // The copy of item `index` is complete and about to take its name.
    virtual void before_publish(std::size_t index, const FileIdentity& copy) = 0;
    virtual void after_item(std::size_t index, const ItemResult& result) = 0;
    // A stop came before item `index`: it and the rest of its batch were
    // never attempted.
    virtual void stopped_at(std::size_t index) = 0;
    // The run has ended: every item had its turn, or a stop came.
    virtual void finish() = 0;
    // Of an undo: item `index` of the plan is back where the run found it,
    // or was found never carried out.
    virtual void taken_back(std::size_t index) = 0;
    // Of an undo: every item it was given has had its turn.
    virtual void undo_through() = 0;
    // The record can no longer be written: a run stops before the next item
    // (or the next chunk of a copy) as if a stop had come, since nothing may
    // be done that the record on disk does not name. An undo goes on.
    [[nodiscard]] virtual bool failed() const noexcept = 0;
};

}  // namespace zolvane
