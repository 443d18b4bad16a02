/*
 * Turns a run's or an undo's RunReport into message text. failure_text gives the carrier's own
 * errors a translated text and falls back to the system's description. failure_lines lists the
 * first failures with elided names, and the two message builders fill catalogue templates with
 * counts and those lines.
 */
#include "faces/run_summary.h"

#include <algorithm>

#include "carry/take_back.h"
#include "faces/shown_text.h"

namespace zolvane::faces {

namespace {

std::string failure_lines(const RunReport& report, Language lang)
{
    std::string lines;
    // Only the first listed_failures_cap failures are named. With 35 failures there are 20 lines,
    // while the `bad` count still says 35.
    const std::size_t listed = std::min(report.failures.size(), listed_failures_cap);
    for (std::size_t i = 0; i < listed; ++i) {
        const RunFailure& failure = report.failures[i];
        // A newline goes only between lines, so the block neither starts nor ends with one.
        if (i != 0) {
            lines += '\n';
        }
        lines += text(lang, "fail_line",
                      {{"src", elided_middle(shown_name(failure.src))},
                       {"dst", elided_middle(shown_name(failure.dst))},
                       {"err", failure_text(failure, lang)}});
    }
    return lines;
}

}  // namespace

std::string failure_text(const RunFailure& failure, Language lang)
{
    if (failure.error == CarryError::changed_since_run) {
        return text(lang, "err_changed_since_run");
    }
    if (failure.error == CarryError::original_gone) {
        return text(lang, "err_original_gone");
    }
    if (failure.error == CarryError::original_changed) {
        return text(lang, "err_original_changed");
    }
    if (failure.error == CarryError::not_a_file) {
        return text(lang, "err_not_a_file");
    }
    // Any other error shows the system's description, passed through shown_text and cut in the
    // middle to message_text_limit.
    return elided_middle(shown_text(failure.description));
}

std::string partial_fail_message(const RunReport& report, Language lang)
{
    return text(lang, "partial_fail_msg",
                {{"ok", std::to_string(report.applied)},
                 {"bad", std::to_string(report.failures.size())},
                 {"details", failure_lines(report, lang)}});
}

std::string stopped_message(const RunReport& report, std::size_t total, Language lang)
{
    std::string message = text(lang, "stopped_msg",
                               {{"ok", std::to_string(report.applied)},
                                {"total", std::to_string(total)},
                                {"bad", std::to_string(report.failures.size())}});
    // With no failures the message stands alone, without the blank line and an empty list.
    if (!report.failures.empty()) {
        message += "\n\n" + failure_lines(report, lang);
    }
    return message;
}

}  // namespace zolvane::faces
