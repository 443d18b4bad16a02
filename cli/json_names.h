#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "base/plan_item.h"

namespace zolvane::cli {

// Puts a name the system gave into `object` so that it can always be had
// back: `key` holds it as UTF-8, with U+FFFD for each byte that is not part
// of valid UTF-8 (on Windows, each lone surrogate); only for such a name,
// `key` + "_hex" holds its exact form in lower-case hex: the bytes on Linux
// and macOS, the UTF-16 units as little-endian byte pairs on Windows.
void put_name(nlohmann::ordered_json& object, const std::string& key, RenamePlan::native_view name);

}  // namespace zolvane::cli
