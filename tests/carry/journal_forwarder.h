#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>

#include "carry/journal/run_journal.h"
#include "carry/run_recorder.h"

namespace zolvane::testing {

// Hands everything a run or an undo tells on to its journal; a test
// overrides the moments it steps in at (a kill, a step of its own) and
// calls this one for the record.
class ForwardToJournal : public RunRecorder {
public:
    explicit ForwardToJournal(RunJournal& journal) : _journal(journal) {}

    std::size_t batch_end(std::size_t first) const noexcept override { return _journal.batch_end(first); }
    void before_items(std::size_t first, std::span<const std::optional<FileIdentity>> sources) override
    {
        _journal.before_items(first, sources);
    }
    void before_temporary(std::size_t index, const std::filesystem::path& name) override
    {
        _journal.before_temporary(index, name);
    }
    void before_publish(std::size_t index, const FileIdentity& copy) override { _journal.before_publish(index, copy); }
    void after_item(std::size_t index, const ItemResult& result) override { _journal.after_item(index, result); }
    void stopped_at(std::size_t index) override { _journal.stopped_at(index); }
    void finish() override { _journal.finish(); }
    void taken_back(std::size_t index) override { _journal.taken_back(index); }
    void undo_through() override { _journal.undo_through(); }
    bool failed() const noexcept override { return _journal.failed(); }

private:
    RunJournal& _journal;
};

}  // namespace zolvane::testing
