#pragma once

#include <chrono>

namespace zolvane {

// Lets long work report at most once per interval: it asks at every step and
// pays only a clock read until the interval has passed. A window that paints
// twenty times a second gains nothing from a report per file of a million.
class ProgressPace {
public:
    using Clock = std::chrono::steady_clock;

    explicit ProgressPace(Clock::duration interval) : _interval(interval), _last(Clock::now()) {}

    [[nodiscard]] bool due()
    {
        const Clock::time_point now = Clock::now();
        if (now - _last < _interval) {
            return false;
        }
        _last = now;
        return true;
    }

private:
    Clock::duration _interval;
    Clock::time_point _last;
};

}  // namespace zolvane
