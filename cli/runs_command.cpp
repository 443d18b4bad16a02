/*
 * The runs command lists the runs kept in the default state folder, either as a JSON array or as
 * one line per run in the session's language. A run marked in_use is shown only as in use, with
 * none of its details. When the default folder is empty or does not open, the list is empty and
 * the command still returns done. The JSON form gives start times in UTC, while the text form uses
 * local time.
 */
#include <string>

#include "carry/journal/kept_runs.h"
#include "carry/state_folder.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/run_time_text.h"
#include "faces/shown_text.h"

namespace zolvane::cli {

namespace {

std::string state_text(const KeptRun& run, faces::Language lang)
{
    // In use hides every other flag.
    if (run.in_use) {
        return faces::text(lang, "cli_run_in_use");
    }
    // offered is checked before undone, and undone before kept. lost is checked before cut_off,
    // and at most one of the two is appended, so a run that is undone and lost reads "undone,
    // lost" in the chosen language.
    std::string state = faces::text(lang, run.offered  ? "cli_run_offered"
                                          : run.undone ? "cli_run_undone"
                                                       : "cli_run_kept");
    if (run.lost) {
        state += ", " + faces::text(lang, "cli_run_lost");
    } else if (run.cut_off) {
        state += ", " + faces::text(lang, "cli_run_cut_off");
    }
    return state;
}

// As UTC, the same whatever the machine's time zone.
std::string utc_text(std::chrono::system_clock::time_point time)
{
    // Flooring to seconds and then to days splits the time into a calendar day and a time of day.
    // floor, unlike truncation, also keeps times before 1970 on the right day.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(time);
    const auto day = std::chrono::floor<std::chrono::days>(seconds);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss clock{seconds - day};
    char text[32];
    // For example, one and a half days after the epoch gives "1970-01-02T12:00:00Z".
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

}  // namespace

ExitCode runs_command(const Session& session)
{
    StateFolder state;
    const std::filesystem::path folder = default_state_folder();
    std::vector<KeptRun> runs;
    // Runs are read only when a folder is named and open returns false; otherwise the list stays
    // empty.
    if (!folder.empty() && !state.open(folder, StateFolder::Missing::leave)) {
        runs = kept_runs(state);
    }
    if (session.json) {
        nlohmann::ordered_json document = json_document("runs");
        nlohmann::ordered_json listed = nlohmann::ordered_json::array();
        for (const KeptRun& run : runs) {
            nlohmann::ordered_json entry = nlohmann::ordered_json::object();
            entry["in_use"] = run.in_use;
            // In-use entries carry only in_use.
            if (!run.in_use) {
                entry["started"] = utc_text(run.started);
                put_path(entry, "folder", run.folder);
                entry["files"] = run.total;
                entry["done"] = run.done;
                entry["offered"] = run.offered;
                entry["undone"] = run.undone;
                entry["cut_off"] = run.cut_off;
                entry["lost"] = run.lost;
            }
            listed.push_back(std::move(entry));
        }
        document["runs"] = std::move(listed);
        write_json(document);
        return ExitCode::done;
    }
    // The no-runs line appears only in text mode; in JSON mode an empty list is an empty array.
    if (runs.empty()) {
        say(faces::text(session.lang, "cli_no_runs"));
    }
    for (const KeptRun& run : runs) {
        say(faces::text(session.lang, "cli_run_line",
                        {{"when", run.in_use ? std::string("-") : run_time_text(run.started)},
                         {"files", std::to_string(run.total)},
                         {"done", std::to_string(run.done)},
                         {"state", state_text(run, session.lang)},
                         {"folder", faces::shown_path(run.folder)}}));
    }
    return ExitCode::done;
}

}  // namespace zolvane::cli
