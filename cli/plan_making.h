#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "base/plan_item.h"
#include "cli/exit_code.h"
#include "cli/session.h"
#include "cli/settings_options.h"

namespace zolvane::cli {

struct MadePlan {
    std::filesystem::path folder;  // as the settings name it
    RenamePlan plan;
    std::vector<bool> fell_back;  // per item of a plan named by dates: only the date modified
};

// The plan of the arguments, made as the window's Preview makes it. None,
// with `code` set and the reason told (on standard error, and as the JSON
// document of `command` where asked for), when the settings are refused,
// the folder cannot be read, or Ctrl-C came.
[[nodiscard]] std::optional<MadePlan> make_plan(const Session& session, const SettingsArguments& arguments,
                                                std::string_view command, ExitCode& code);

}  // namespace zolvane::cli
