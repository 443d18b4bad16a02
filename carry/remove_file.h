#pragma once

#include <filesystem>
#include <system_error>

namespace zolvane::carry_detail {

// Removes the file at `path`, its name not followed, and says why not where
// it cannot: an undo lists the copy it had to keep. On Windows a read-only
// file goes too, and keeps its attribute if it stays after all.
[[nodiscard]] std::error_code remove_file(const std::filesystem::path& path);

}  // namespace zolvane::carry_detail
