#include "window/run_summary.h"

#include <algorithm>

#include <QStringList>

#include "carry/take_back.h"
#include "window/catalogue.h"
#include "window/path_text.h"

namespace zolvane {

namespace {

// The carrier's own failures read in the window's language; the system's
// keep its text.
QString failure_text(const RunFailure& failure, const QString& lang)
{
    if (failure.error == CarryError::changed_since_run) {
        return _t(lang, "err_changed_since_run");
    }
    if (failure.error == CarryError::original_gone) {
        return _t(lang, "err_original_gone");
    }
    if (failure.error == CarryError::original_changed) {
        return _t(lang, "err_original_changed");
    }
    if (failure.error == CarryError::not_a_file) {
        return _t(lang, "err_not_a_file");
    }
    return elided_middle(system_text(failure.description));
}

QString failure_lines(const RunReport& report, const QString& lang)
{
    QStringList lines;
    const std::size_t listed = std::min(report.failures.size(), listed_failures_cap);
    for (std::size_t i = 0; i < listed; ++i) {
        const RunFailure& failure = report.failures[i];
        lines << _t(lang, "fail_line",
                    {{"src", elided_middle(name_text(failure.src))},
                     {"dst", elided_middle(name_text(failure.dst))},
                     {"err", failure_text(failure, lang)}});
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

QString partial_fail_message(const RunReport& report, const QString& lang)
{
    return _t(lang, "partial_fail_msg",
              {{"ok", QString::number(report.applied)},
               {"bad", QString::number(report.failures.size())},
               {"details", failure_lines(report, lang)}});
}

QString stopped_message(const RunReport& report, std::size_t total, const QString& lang)
{
    QString text = _t(lang, "stopped_msg",
                      {{"ok", QString::number(report.applied)},
                       {"total", QString::number(total)},
                       {"bad", QString::number(report.failures.size())}});
    if (!report.failures.empty()) {
        text += QStringLiteral("\n\n") + failure_lines(report, lang);
    }
    return text;
}

}  // namespace zolvane
