/*
 * Turns the command-line settings into a rename plan. While planning runs, progress is drawn on
 * standard error when that is a terminal and the session is not quiet. Each way planning can end
 * early becomes an exit code, and every case except a stop tells its reason.
 */
#include "cli/plan_making.h"

#include <exception>
#include <string>

#include "cli/output.h"
#include "cli/terminal/terminal.h"
#include "faces/catalogue.h"
#include "faces/dated_plan.h"
#include "faces/failure_message.h"
#include "faces/shown_text.h"
#include "planning/plan_control.h"
#include "planning/plan_error.h"

namespace zolvane::cli {

namespace {

// The reason on standard error, and for a script the same in the document.
void refuse(const Session& session, std::string_view command, std::string_view code, const std::string& message)
{
    // The message goes to standard error even in JSON mode, as well as into the document's error
    // object.
    tell(message);
    if (session.json) {
        nlohmann::ordered_json document = json_document(command);
        document["error"] = {{"code", code}, {"message", message}};
        write_json(document);
    }
}

}  // namespace

std::optional<MadePlan> make_plan(const Session& session, const SettingsArguments& arguments, std::string_view command,
                                  ExitCode& code)
{
    // Every early exit leaves nothing_done unless a stop changes it to interrupted; code carries
    // meaning only when no plan is returned.
    code = ExitCode::nothing_done;
    try {
        // read_settings can itself throw PlanError for a bad scope count, which is caught below
        // like any planning failure.
        const RenameSettings settings = read_settings(arguments);
        terminal::ProgressLine line(!session.quiet && terminal::is_terminal(terminal::Stream::err));
        const PlanControl control{
            session.stop, [&line, &session](const PlanProgress& p) {
                line.show(faces::text(session.lang, "progress_preview",
                                      {{"n", std::to_string(p.planned)}, {"total", std::to_string(p.found)}}));
            }};
        MadePlan made;
        made.folder = settings.folder;
        made.plan = faces::plan_with_dates(settings, control, &made.fell_back);
        // The line is cleared before the plan is returned, so later output starts on a clean line.
        line.clear();
        return made;
    } catch (const PlanStopped&) {
        // A stop prints nothing: no message and no JSON document.
        code = ExitCode::interrupted;
    } catch (const PlanError& failure) {
        refuse(session, command, failure_code_text(failure.code()), faces::failure_message(session.lang, failure));
    } catch (const std::exception& failure) {
        // The file system's own text, description and path, as it comes.
        refuse(session, command, "file_system", faces::elided_middle(faces::shown_text(failure.what())));
    }
    return std::nullopt;
}

}  // namespace zolvane::cli
