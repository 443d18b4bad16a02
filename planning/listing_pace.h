#pragma once

#include <cstddef>

#include "base/progress_pace.h"
#include "planning/plan_control.h"

namespace zolvane::planning::listing_detail {

// A stop asked for ends the listing between entries, and the entries found
// are reported at the control's pace. Both are looked at only every so many
// entries, so a listing of a million pays next to nothing for them.
class ListingPace {
public:
    explicit ListingPace(const PlanControl* control)
        : _control(control), _pace(control != nullptr ? control->interval : ProgressPace::Clock::duration())
    {
    }

    // After an entry was read; `found` counts them.
    void step(std::size_t found)
    {
        if (_control == nullptr || found % every != 0) return;
        if (_control->stop.stop_requested()) throw PlanStopped();
        if (_control->progress && _pace.due()) _control->progress({0, found});
    }

    // Before an entry is looked at once more.
    void check()
    {
        if (_control != nullptr && ++_checks % every == 0 && _control->stop.stop_requested()) throw PlanStopped();
    }

private:
    static constexpr std::size_t every = 1024;
    const PlanControl* _control;
    ProgressPace _pace;
    std::size_t _checks = 0;
};

}  // namespace zolvane::planning::listing_detail
