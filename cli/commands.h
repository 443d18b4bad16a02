#pragma once

#include "cli/exit_code.h"
#include "cli/session.h"
#include "cli/settings_options.h"

namespace zolvane::cli {

// Prints the plan of the settings and touches nothing.
[[nodiscard]] ExitCode plan_command(const Session& session, const SettingsArguments& arguments);
// Prints the plan, asks, and carries out exactly that plan, its journal
// begun before the question.
[[nodiscard]] ExitCode run_command(const Session& session, const SettingsArguments& arguments);
// Takes the last run back, as the window's Undo Run does.
[[nodiscard]] ExitCode undo_command(const Session& session);
// Lists the runs whose journals are kept, newest first.
[[nodiscard]] ExitCode runs_command(const Session& session);

}  // namespace zolvane::cli
