/*
 * The run command checks that an answer is possible, makes and shows the plan, and prepares the
 * journal. It then asks for confirmation, carries the plan out with a progress line, and reports
 * the outcome as JSON or as a summary, returning the exit code from outcome_code. The JSON
 * document, with its folder and items, is built before any question, so an empty plan or a refusal
 * can still write it.
 */
#include <string>

#include "carry/last_run.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/plan_making.h"
#include "cli/progress_text.h"
#include "cli/terminal/terminal.h"
#include "faces/preview_lines.h"
#include "faces/shown_text.h"

namespace zolvane::cli {

ExitCode run_command(const Session& session, const SettingsArguments& arguments)
{
    // This check comes before planning, so a run that could never be confirmed fails with usage
    // without reading the folder.
    if (!question_can_be_answered(session)) {
        return ExitCode::usage;
    }
    ExitCode code = ExitCode::done;
    const std::optional<MadePlan> made = make_plan(session, arguments, "run", code);
    if (!made) {
        return code;
    }
    const RenamePlan& plan = made->plan;
    nlohmann::ordered_json document = json_document("run");
    put_path(document, "folder", made->folder);
    document["items"] = plan_items_json(plan, made->fell_back);
    document["unchanged"] = plan.unchanged();
    if (!session.json && !session.quiet) {
        terminal::write(terminal::Stream::out, faces::preview_text(plan, session.lang, made->fell_back));
    }
    // An empty plan skips both the journal and the question and counts as done.
    if (plan.empty()) {
        if (session.json) {
            document["outcome"] = outcome_json({}, false, JournalState::none, session.lang);
            write_json(document);
        }
        return ExitCode::done;
    }

    // The journal is begun, the whole plan on disk, before the question, so
    // that the question can say when it could not be; the question names
    // the folder the plan touches.
    LastRun last_run;
    const bool kept = last_run.prepare(plan);
    const std::string folder = faces::elided_middle(faces::shown_path(source_folder(plan)));
    std::string question =
        faces::text(session.lang, "confirm_msg", {{"n", std::to_string(plan.size())}, {"src", folder}});
    // Without a kept journal, undo lives only in memory: with --yes this is only told, otherwise
    // it comes before the question so the answer takes it into account.
    if (!kept) {
        if (session.yes) {
            tell(faces::text(session.lang, "cli_undo_memory_only"));
        } else {
            question = faces::text(session.lang, "cli_undo_memory_only") + "\n\n" + question;
        }
    }
    // A Ctrl-C that is already pending skips the question. In both refusal cases the prepared
    // journal is cancelled and the outcome reports no journal.
    if (session.stop.stop_requested() || !confirmed(session, question)) {
        last_run.cancel();
        return refused(session, document, JournalState::none);
    }

    terminal::ProgressLine line(!session.quiet && terminal::is_terminal(terminal::Stream::err));
    RunControl control = progress_control(session, line);
    const RunReport report = last_run.carry_out(plan, std::move(control));
    line.clear();

    // This is read after carrying out, so a stop that came during the run counts.
    const bool interrupted = session.stop.stop_requested();
    // lost is checked before kept, because a journal prepared on disk can still be cut short by a
    // failed write during the run.
    const JournalState journal = last_run.journal_lost() ? JournalState::lost
                                 : kept                  ? JournalState::kept
                                                         : JournalState::memory_only;
    if (session.json) {
        document["outcome"] = outcome_json(report, interrupted, journal, session.lang);
        write_json(document);
    } else {
        std::string summary = summary_text(report, plan.size(), "done_msg", session.lang);
        if (journal == JournalState::lost) {
            summary += "\n\n" + faces::text(session.lang, "journal_lost_msg");
        }
        say(summary);
    }
    return outcome_code(report, interrupted);
}

}  // namespace zolvane::cli
