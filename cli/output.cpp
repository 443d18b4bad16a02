/*
 * Shared output for the command-line commands: plain lines go to standard output or standard
 * error, and JSON documents start from a common head and are written once, indented by two spaces.
 * A command starts from json_document, adds items with plan_items_json and put_path, adds
 * outcome_json after carrying out, and then calls write_json. summary_text and outcome_code turn
 * the same RunReport into the text summary and the exit code. question_can_be_answered and
 * confirmed guard the yes/no question, and refused closes a document when the answer is no.
 */
#include "cli/output.h"

#include "base/text.h"
#include "cli/json_names.h"
#include "cli/terminal/terminal.h"
#include "faces/run_summary.h"

namespace zolvane::cli {

// Each call writes one whole line: the newline is appended before the single write.
void say(std::string_view text) { terminal::write(terminal::Stream::out, std::string(text) + "\n"); }

void tell(std::string_view text) { terminal::write(terminal::Stream::err, std::string(text) + "\n"); }

// Ordered JSON keeps keys in insertion order, so schema and command always lead the document, and
// later keys follow in the order the command adds them.
nlohmann::ordered_json json_document(std::string_view command)
{
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    document["schema"] = json_schema;
    document["command"] = command;
    return document;
}

void write_json(const nlohmann::ordered_json& document)
{
    // Every text put in is UTF-8 already; replacing is only a guard.
    terminal::write(terminal::Stream::out,
                    document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
}

// fell_back may be shorter than the plan or empty (its default); items past its end get
// date_modified false and are never read out of range.
nlohmann::ordered_json plan_items_json(const RenamePlan& plan, const std::vector<bool>& fell_back)
{
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (std::size_t k = 0; k < plan.size(); ++k) {
        nlohmann::ordered_json item = nlohmann::ordered_json::object();
        // Every op other than copy is written as "rename".
        item["op"] = plan.op(k) == Op::copy ? "copy" : "rename";
        put_name(item, "source", plan.src_name(k));
        put_name(item, "target", plan.dst_name(k));
        item["date_modified"] = k < fell_back.size() && fell_back[k];
        items.push_back(std::move(item));
    }
    return items;
}

void put_path(nlohmann::ordered_json& object, const std::string& key, const std::filesystem::path& path)
{
    // The native path string is viewed the same way plan names are, so put_name handles whole
    // paths and names alike.
    put_name(object, key, RenamePlan::native_view(path.native()));
}

nlohmann::ordered_json outcome_json(const RunReport& report, bool interrupted, JournalState journal,
                                    faces::Language lang)
{
    nlohmann::ordered_json outcome = nlohmann::ordered_json::object();
    outcome["done"] = report.applied;
    nlohmann::ordered_json failures = nlohmann::ordered_json::array();
    for (const RunFailure& failure : report.failures) {
        nlohmann::ordered_json entry = nlohmann::ordered_json::object();
        // Failures give only the file names of source and target, not the whole paths.
        put_name(entry, "source", RenamePlan::native_view(failure.src.filename().native()));
        put_name(entry, "target", RenamePlan::native_view(failure.dst.filename().native()));
        // The system's own words; the carrier's own reasons in the language asked for.
        entry["error"] = faces::failure_text(failure, lang);
        failures.push_back(std::move(entry));
    }
    outcome["failures"] = std::move(failures);
    outcome["stopped"] = report.stopped;
    outcome["interrupted"] = interrupted;
    // none is the fall-through for any state not matched above.
    outcome["journal"] = journal == JournalState::kept          ? "kept"
                         : journal == JournalState::memory_only ? "memory-only"
                         : journal == JournalState::lost        ? "lost"
                                                                : "none";
    return outcome;
}

std::string summary_text(const RunReport& report, std::size_t total, std::string_view done_key, faces::Language lang)
{
    // Stopped is checked before failures, so a run that both stopped and failed gets the stopped
    // message; only that message is given total, to say how far the run came.
    if (report.stopped) {
        return faces::stopped_message(report, total, lang);
    }
    if (!report.failures.empty()) {
        return faces::partial_fail_message(report, lang);
    }
    return faces::text(lang, done_key, {{"n", std::to_string(report.applied)}});
}

ExitCode outcome_code(const RunReport& report, bool interrupted)
{
    if (interrupted) {
        return ExitCode::interrupted;
    }
    // Interrupted is checked first of all. For example, stopped with 3 applied gives partial,
    // stopped with 0 applied gives nothing_done, and not stopped with no failures gives done even
    // when applied is 0.
    if (report.stopped || !report.failures.empty()) {
        return report.applied == 0 ? ExitCode::nothing_done : ExitCode::partial;
    }
    return ExitCode::done;
}

bool question_can_be_answered(const Session& session)
{
    // When neither --yes nor a terminal on standard input can give the answer, the message goes to
    // standard error and false tells the caller to quit.
    if (session.yes || terminal::input_is_terminal()) {
        return true;
    }
    tell(faces::text(session.lang, "cli_needs_yes"));
    return false;
}

bool confirmed(const Session& session, const std::string& question)
{
    if (session.yes) {
        return true;
    }
    // The question goes to standard error, so a JSON document on standard output stays untouched.
    terminal::write(terminal::Stream::err, question + " [y/N] ");
    std::string answer;
    // A failed read or the end of input counts as no; the newline finishes the prompt line that
    // was left open.
    if (!terminal::read_line(answer)) {
        terminal::write(terminal::Stream::err, "\n");
        return false;
    }
    // The answer is trimmed first, so " y " counts. Only the listed exact spellings mean yes;
    // anything else, empty included, means no.
    const std::string typed = base::encode_text(base::trim(base::decode_text(answer)));
    return typed == "y" || typed == "Y" || typed == "yes" || typed == "YES" || typed == "Yes" || typed == "是";
}

ExitCode refused(const Session& session, nlohmann::ordered_json& document, JournalState journal)
{
    // A stop requested before or during the question turns this into an interrupt: exit code 130
    // instead of 1.
    const bool interrupted = session.stop.stop_requested();
    if (session.json) {
        // An empty report gives done 0, no failures and not stopped; refused is then added to that
        // outcome.
        document["outcome"] = outcome_json({}, interrupted, journal, session.lang);
        document["outcome"]["refused"] = true;
        write_json(document);
    }
    return interrupted ? ExitCode::interrupted : ExitCode::nothing_done;
}

}  // namespace zolvane::cli
