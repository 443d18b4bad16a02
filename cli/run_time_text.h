#pragma once

#include <chrono>
#include <string>

namespace zolvane::cli {

// When a run began, in the local time: "2026-12-18 14:05".
[[nodiscard]] std::string run_time_text(std::chrono::system_clock::time_point time);

}  // namespace zolvane::cli
