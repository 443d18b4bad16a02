#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "base/progress_pace.h"
#include "carry/carry_out.h"
#include "carry/carry_ways.h"

namespace zolvane::carry_detail {

// Keeps the count of a run or an undo, reports it through the caller's
// control at the pace the control asks for, and answers its copies between
// chunks. Nothing here allocates once the work has begun.
class RunWatch final : public ChunkWatch {
public:
    // `copy_sizes`: per item, the size of a copy's source; empty when the
    // work copies nothing.
    RunWatch(const RunControl& control, std::size_t items_total, std::vector<std::uint64_t> copy_sizes = {})
        : _control(control), _pace(control.interval), _copy_sizes(std::move(copy_sizes))
    {
        _progress.items_total = items_total;
        for (const std::uint64_t size : _copy_sizes) {
            _progress.bytes_total += size;
        }
    }

    [[nodiscard]] bool stop_requested() const noexcept { return _control.stop.stop_requested(); }
    // The run's record can no longer be written: a run halts as for a stop.
    [[nodiscard]] bool record_failed() const noexcept
    {
        return _control.recorder != nullptr && _control.recorder->failed();
    }

    // Before each item, the item to be reported as the one in hand.
    void begin(const RenamePlanItem& item)
    {
        if (_control.step) {
            _control.step();
        }
        _progress.current = &item;
        _report_if_due();
    }

    // After each item that was not stopped: a copy counts whole, done or not.
    void end()
    {
        if (!_copy_sizes.empty()) {
            _bytes_before += _copy_sizes[_progress.items_done];
            _progress.bytes_done = _bytes_before;
        }
        ++_progress.items_done;
    }

    // When the work ends, stopped or not: the last report, always made.
    void finish()
    {
        _progress.current = nullptr;
        if (_control.progress) {
            _control.progress(_progress);
        }
    }

    // A copy about to be made under a hidden name, and about to take its
    // final one: the run's journal records each first, and a copy whose
    // record failed goes no further.
    bool making_temporary(const std::filesystem::path& name) override
    {
        if (_control.recorder != nullptr) {
            _control.recorder->before_temporary(_progress.items_done, name);
        }
        return !record_failed();
    }
    bool publishing(const FileIdentity& copy) override
    {
        if (_control.recorder != nullptr) {
            _control.recorder->before_publish(_progress.items_done, copy);
        }
        return !record_failed();
    }

    bool go_on(std::uint64_t written) override
    {
        if (_control.step) {
            _control.step();
        }
        // A source that grew since the sizes were taken must not count past
        // its share of the total.
        const std::uint64_t share = _copy_sizes.empty() ? 0 : _copy_sizes[_progress.items_done];
        _progress.bytes_done = _bytes_before + std::min(written, share);
        _report_if_due();
        return !stop_requested() && !record_failed();
    }

private:
    void _report_if_due()
    {
        if (_control.progress && _pace.due()) {
            _control.progress(_progress);
        }
    }

    const RunControl& _control;
    ProgressPace _pace;
    std::vector<std::uint64_t> _copy_sizes;
    std::uint64_t _bytes_before = 0;
    RunProgress _progress;
};

}  // namespace zolvane::carry_detail
