#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <vector>

#include "carry/state_folder.h"

namespace zolvane {

// One run whose journal the state folder keeps, as read back.
struct KeptRun {
    std::filesystem::path folder;
    std::chrono::system_clock::time_point started{};
    std::size_t total = 0;  // items in its plan
    std::size_t done = 0;   // carried out, as far as the journal and the disk tell
    bool undone = false;
    bool cut_off = false;  // it never got to its end: killed, or its record failed
    bool lost = false;     // a write of its record failed, and it stopped there
    bool in_use = false;   // held right now for a run or an undo; nothing else is known
    // The run Undo takes back now: the newest, neither undone nor followed
    // by a run without a record, with something done.
    bool offered = false;
};

// Every journal in the state folder that can be read, newest first. Reads
// only: nothing on disk changes. A journal that cannot be trusted is
// skipped with a line on standard error.
[[nodiscard]] std::vector<KeptRun> kept_runs(const StateFolder& state);

}  // namespace zolvane
