#pragma once

#include <filesystem>
#include <system_error>

#include "carry/carry_ways.h"
#include "carry/file_identity.h"

namespace zolvane::carry_detail {

// The system's own copy behind copy_no_replace and copy_watched, one in each
// of copy_no_replace_windows.cpp, _linux.cpp and _macos.cpp. `made`, when
// given, receives the copy's identity; `watch`, when given, answers between
// chunks.
[[nodiscard]] std::error_code platform_copy_no_replace(const std::filesystem::path& src,
                                                       const std::filesystem::path& dst, FileIdentity* made,
                                                       ChunkWatch* watch);

}  // namespace zolvane::carry_detail
