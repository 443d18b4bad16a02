#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "base/taken_time.h"
#include "planning/date_format.h"

namespace zolvane::planning {

// What naming by the moment a photo was taken needs, and the order by it:
// the format of the date in the name, and how a file's moment is read. The
// reading is handed in, so that the planner knows nothing of file formats.
struct DateNaming {
    std::string format = std::string(default_date_format);  // UTF-8
    // Called on the planning thread, once per file; never throws.
    std::function<base::TakenTime(const std::filesystem::path&)> read{};
};

}  // namespace zolvane::planning
