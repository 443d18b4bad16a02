#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/plan_item.h"
#include "carry/carry_out.h"
#include "cli/exit_code.h"
#include "cli/session.h"

namespace zolvane::cli {

// The version of the JSON documents' layout; it grows when a field changes
// its meaning or goes, not when one is added.
inline constexpr int json_schema = 1;

// A line of the program's own on standard output (text mode) or error.
void say(std::string_view text);
void tell(std::string_view text);

// The document every command starts from: the schema and the command.
[[nodiscard]] nlohmann::ordered_json json_document(std::string_view command);
void write_json(const nlohmann::ordered_json& document);

// The items of a plan, each with its operation, its names and whether its
// date is only the date modified.
[[nodiscard]] nlohmann::ordered_json plan_items_json(const RenamePlan& plan, const std::vector<bool>& fell_back = {});

// A path as put_name puts it: the whole path in `key`.
void put_path(nlohmann::ordered_json& object, const std::string& key, const std::filesystem::path& path);

// How a run's record stands afterwards: on disk for a later undo; only in
// the program, gone with it; cut short by a failed write; or none, since
// nothing ran.
enum class JournalState { kept, memory_only, lost, none };

// A run's or an undo's outcome: done, each failure with its names and the
// system's text, whether it stopped, and how its journal stands.
[[nodiscard]] nlohmann::ordered_json outcome_json(const RunReport& report, bool interrupted, JournalState journal,
                                                  faces::Language lang);

// The window's summary of a run or an undo that has ended: stopped, with
// failures, or done (`done_key`).
[[nodiscard]] std::string summary_text(const RunReport& report, std::size_t total, std::string_view done_key,
                                       faces::Language lang);

// 130 after Ctrl-C; else 1 where nothing was done and something failed or
// stopped, 2 where some was, 0 where all of it was.
[[nodiscard]] ExitCode outcome_code(const RunReport& report, bool interrupted);

// Whether the user goes ahead: --yes, or "y" typed to `question` followed by
// " [y/N] " on standard error. Only called where standard input is a terminal
// or --yes was given.
[[nodiscard]] bool confirmed(const Session& session, const std::string& question);

// A question answered no, or a Ctrl-C before the answer: in JSON the
// outcome of nothing done, `journal` as it stands, marked refused; 130 after
// Ctrl-C, else 1.
[[nodiscard]] ExitCode refused(const Session& session, nlohmann::ordered_json& document, JournalState journal);

// False, with the message naming --yes, where no one can answer a question.
[[nodiscard]] bool question_can_be_answered(const Session& session);

}  // namespace zolvane::cli
