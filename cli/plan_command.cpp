/*
 * The plan command makes the plan as a run would and shows it without touching any file: either as
 * a JSON document with the folder, the items and the unchanged count, or as preview lines.
 */
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/plan_making.h"
#include "cli/terminal/terminal.h"
#include "faces/preview_lines.h"

namespace zolvane::cli {

ExitCode plan_command(const Session& session, const SettingsArguments& arguments)
{
    ExitCode code = ExitCode::done;
    // When make_plan returns nothing, it has already set code and told the reason.
    const std::optional<MadePlan> made = make_plan(session, arguments, "plan", code);
    if (!made) {
        return code;
    }
    if (session.json) {
        nlohmann::ordered_json document = json_document("plan");
        put_path(document, "folder", made->folder);
        document["items"] = plan_items_json(made->plan, made->fell_back);
        document["unchanged"] = made->plan.unchanged();
        write_json(document);
    } else {
        terminal::write(terminal::Stream::out, faces::preview_text(made->plan, session.lang, made->fell_back));
    }
    return ExitCode::done;
}

}  // namespace zolvane::cli
