#pragma once

#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <stop_token>

namespace zolvane {

// How far the planning of a folder has come: while the folder is read,
// `found` grows and `planned` stays 0; then `planned` grows to `found`.
struct PlanProgress {
    std::size_t planned = 0;
    std::size_t found = 0;
};

// A stop asked for through `stop` ends the planning between two files with
// PlanStopped. `progress` is called on the planning thread at most once per
// `interval`.
struct PlanControl {
    std::stop_token stop{};
    std::function<void(const PlanProgress&)> progress{};
    std::chrono::steady_clock::duration interval = std::chrono::milliseconds(50);
};

class PlanStopped : public std::exception {
public:
    const char* what() const noexcept override { return "stopped"; }
};

}  // namespace zolvane
