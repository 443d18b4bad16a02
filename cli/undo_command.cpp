/*
 * Takes back the newest run that can still be undone. It loads that run and asks whether to go
 * ahead, giving its file count, folder and start time. It then undoes the run with a progress line
 * and reports either a summary or one JSON document that holds the folder, the items and either an
 * outcome or an error.
 */
#include <string>

#include "carry/last_run.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/progress_text.h"
#include "cli/run_time_text.h"
#include "cli/terminal/terminal.h"
#include "faces/shown_text.h"

namespace zolvane::cli {

namespace {

// The items the undo takes back, as the run carried them out.
nlohmann::ordered_json undo_items_json(const LastRun& last_run)
{
    // Only the items the run finished go in, each looked up by its index into the run's plan, so a
    // run cut off after 3 of 10 files lists 3.
    RenamePlan items;
    for (const DoneItem& done : last_run.done_items()) {
        items.push_back(last_run.plan()[done.index]);
    }
    nlohmann::ordered_json listed = plan_items_json(items);
    for (nlohmann::ordered_json& item : listed) {
        item.erase("date_modified");
    }
    return listed;
}

// A reason the undo did nothing, told as the window tells it.
ExitCode nothing_undone(const Session& session, nlohmann::ordered_json& document, std::string_view code,
                        const std::string& message)
{
    // The message is told in both modes; with JSON the same text also goes into the document's
    // error, beside its code.
    tell(message);
    if (session.json) {
        document["error"] = {{"code", code}, {"message", message}};
        write_json(document);
    }
    return ExitCode::nothing_done;
}

}  // namespace

ExitCode undo_command(const Session& session)
{
    // When the confirmation cannot be answered, the command ends with the usage exit code before
    // any run is read.
    if (!question_can_be_answered(session)) {
        return ExitCode::usage;
    }
    nlohmann::ordered_json document = json_document("undo");
    LastRun last_run;
    (void)last_run.take_up_newest();
    // The result of take_up_newest is discarded; offered() alone decides whether there is a run to
    // undo.
    if (!last_run.offered()) {
        return nothing_undone(session, document, "nothing_to_undo", faces::text(session.lang, "cli_nothing_to_undo"));
    }
    const std::size_t total = last_run.items();
    put_path(document, "folder", last_run.folder());
    document["items"] = undo_items_json(last_run);
    const std::string question = faces::text(session.lang, "confirm_undo_msg",
                                             {{"n", std::to_string(total)},
                                              {"src", faces::elided_middle(faces::shown_path(last_run.folder()))},
                                              {"when", run_time_text(last_run.started())}});
    // A stop asked for before the question counts as a refusal, and the run's journal stays kept.
    if (session.stop.stop_requested() || !confirmed(session, question)) {
        return refused(session, document, JournalState::kept);
    }

    // Progress is drawn only when not quiet and standard error is a terminal; the line is cleared
    // before any message is told.
    terminal::ProgressLine line(!session.quiet && terminal::is_terminal(terminal::Stream::err));
    RunControl control = progress_control(session, line);
    LastRun::UndoResult result = last_run.take_back(std::move(control));
    line.clear();
    switch (result.undo) {
    case LastRun::Undo::done: break;
    case LastRun::Undo::busy:
        return nothing_undone(session, document, "busy", faces::text(session.lang, "undo_busy_msg"));
    case LastRun::Undo::undone_already:
        return nothing_undone(session, document, "undone_already", faces::text(session.lang, "undo_already_msg"));
    }
    const RunReport& report = result.report;
    if (!report.missing_folder.empty()) {
        // Nothing was touched: the same run stays for a later try. The
        // folder that is not there may be the output folder.
        return nothing_undone(session, document, "missing_folder",
                              faces::text(session.lang, "undo_folder_missing_msg",
                                          {{"src", faces::elided_middle(faces::shown_path(report.missing_folder))}}));
    }

    const bool interrupted = session.stop.stop_requested();
    if (session.json) {
        document["outcome"] = outcome_json(
            report, interrupted, report.record_failed ? JournalState::lost : JournalState::kept, session.lang);
        write_json(document);
    } else {
        say(summary_text(report, total, "undo_done_msg", session.lang));
    }
    return outcome_code(report, interrupted);
}

}  // namespace zolvane::cli
