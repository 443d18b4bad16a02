#pragma once

#include <string>

#include "carry/carry_out.h"
#include "cli/session.h"
#include "cli/terminal/terminal.h"
#include "faces/catalogue.h"

namespace zolvane::cli {

// The progress line of a run or an undo, as the window's reads: files done
// of all, the bytes of the copies where there are any, the file in hand.
[[nodiscard]] std::string progress_text(const RunProgress& progress, faces::Language lang);

// What a run or an undo is handed: the session's stop, and its progress
// drawn on `line`.
[[nodiscard]] RunControl progress_control(const Session& session, terminal::ProgressLine& line);

}  // namespace zolvane::cli
