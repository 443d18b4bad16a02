#include "window/zolvane_app.h"

#include <exception>
#include <memory>
#include <vector>
#include <utility>

#include <QDateTime>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>

#include "planning/rename_plan.h"
#include "carry/carry_out.h"
#include "carry/last_run.h"
#include "window/dated_plan.h"
#include "window/dialogs.h"
#include "window/failure_message.h"
#include "window/form_text.h"
#include "window/mode_keys.h"
#include "window/path_text.h"
#include "window/preview_content.h"
#include "window/run_summary.h"

namespace zolvane {

namespace {

std::string as_string(const QByteArray& bytes) { return {bytes.constData(), static_cast<std::size_t>(bytes.size())}; }

// What a Preview on the worker ends with: the plan and its lines, the text
// of its error box, or nothing when it was stopped.
struct PlanOutcome {
    RenamePlan plan;
    QString lines;
    std::optional<QString> error;
    bool stopped = false;
};

// A Run or an undo on the worker: its report, and what the worker was
// given, handed back.
struct RunOutcome {
    RunReport report;
    RenamePlan plan;
    std::shared_ptr<LastRun> last_run;
    LastRun::Undo undo = LastRun::Undo::done;
};

// A Run's journal, begun on the worker before the question, and what the
// worker was given, handed back.
struct JournalStart {
    RenamePlan plan;
    std::shared_ptr<LastRun> last_run;
    bool kept = false;  // a journal could be begun
};

// The run of the newest journal, read at start.
struct TakenUp {
    std::shared_ptr<LastRun> last_run;
    std::optional<LastRun::Interrupted> interrupted;
};

// The time of a run as the user's locale writes it, whatever the window's
// language.
QString run_time_text(std::chrono::system_clock::time_point time)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(ms), QLocale::ShortFormat);
}

}  // namespace

std::optional<std::int64_t> ZolvaneApp::_parse_scope_chars() const { return parse_scope_count(scope_chars_var.get()); }

RenameSettings ZolvaneApp::_read_form() const
{
    // Read in this order: a bad scope count is reported before the planner
    // runs, whatever the mode and also while the partial row is hidden.
    RenameSettings settings =
        keyed_settings(as_string(mode_key_var.get().toUtf8()), as_string(scope_key_var.get().toUtf8()),
                       as_string(order_key_var.get().toUtf8()));
    settings.folder = path_from_text(trimmed_text(folder_var.get()));
    settings.new_name = as_string(new_name_var.get().toUtf8());
    settings.old_text = as_string(old_text_var.get().toUtf8());
    settings.case_sensitive = case_sensitive_var.get();
    settings.scope_chars = _parse_scope_chars();
    const QString output_text = trimmed_text(output_folder_var.get());
    if (!output_text.isEmpty()) {
        settings.output_folder = path_from_text(output_text);
    }
    settings.new_format = as_string(trimmed_text(new_format_var.get()).toUtf8());
    settings.dates.format = as_string(date_format_var.get().toUtf8());
    return settings;
}

void ZolvaneApp::_preview(std::function<void()> next)
{
    const QString lang = lang_var.get();
    std::optional<RenameSettings> request;
    try {
        request = _read_form();
    } catch (const PlanError& failure) {
        // After a Run, the window is still busy with it.
        _long_work->set_busy(false);
        _dialogs.show_error(_t("error_title"), failure_message(lang, failure));
        if (next) {
            next();
        }
        return;
    }
    auto job = [work = _long_work.get(), request = std::move(*request), lang](std::stop_token stop) {
        PlanOutcome outcome;
        PlanControl control{stop, [work](const PlanProgress& p) {
                                work->post_progress({p.planned, p.found, 0, 0, {}});
                            }};
        try {
            std::vector<bool> fell_back;
            outcome.plan = plan_with_dates(request, control, &fell_back);
            // One text for the whole area, made here: appending line by
            // line is many times slower on a big folder.
            outcome.lines = preview_content(outcome.plan, lang, fell_back);
        } catch (const PlanStopped&) {
            outcome.stopped = true;
        } catch (const PlanError& failure) {
            outcome.error = failure_message(lang, failure);
        } catch (const std::exception& failure) {
            // The file system's own text, description and path, as it comes.
            outcome.error = elided_middle(system_text(failure.what()));
        }
        return outcome;
    };
    auto done = [this, next = std::move(next)](PlanOutcome outcome) {
        if (outcome.error) {
            _long_work->set_busy(false);
            _dialogs.show_error(_t("error_title"), *outcome.error);
        } else if (!outcome.stopped) {
            _plan = std::move(outcome.plan);
            preview_text->setPlainText(outcome.lines);
        }
        if (next) {
            next();
        } else {
            _long_work->set_busy(false);
        }
    };
    _long_work->run<PlanOutcome>(LongWork::Kind::preview, std::move(job), std::move(done));
}

void ZolvaneApp::_clear_preview()
{
    _plan.clear();
    preview_text->clear();
}

void ZolvaneApp::_apply()
{
    if (_plan.empty()) {
        _preview([this] {
            _long_work->set_busy(false);
            if (!_plan.empty()) {
                _run_held_plan();
            }
        });
        return;
    }
    _run_held_plan();
}

void ZolvaneApp::_run_held_plan()
{
    // A journal keeps the run for Undo Run beyond this window. It is begun
    // (the whole plan written) on the worker before the question, so that the
    // question can say when it could not be. The question names the folder
    // the held plan touches, whatever the field says by now.
    const QString folder = path_text(source_folder(_plan));
    auto job = [plan = std::move(_plan), last_run = std::move(_last_run)](std::stop_token) mutable {
        const bool kept = last_run->prepare(plan);
        return JournalStart{std::move(plan), std::move(last_run), kept};
    };
    auto done = [this, folder](JournalStart start) {
        _plan = std::move(start.plan);
        _last_run = std::move(start.last_run);
        _long_work->set_busy(false);
        QString question = _t("confirm_msg", {{"n", QString::number(_plan.size())}, {"src", elided_middle(folder)}});
        if (!start.kept) {
            question = _t("undo_memory_only") + "\n\n" + question;
        }
        if (!_dialogs.ask_yes_no(_t("confirm_title"), question)) {
            // Dropped on the worker, behind anything still going on there.
            _long_work->post([last_run = _last_run](std::stop_token) {
                last_run->cancel();
                return Worker::Finish();
            });
            return;
        }
        _carry_out_held_plan();
    };
    _long_work->run<JournalStart>(LongWork::Kind::run, std::move(job), std::move(done));
}

void ZolvaneApp::_carry_out_held_plan()
{
    // The worker owns the plan and the last run while it works, and hands
    // them back.
    auto job = [this, work = _long_work.get(), plan = std::move(_plan),
                last_run = std::move(_last_run)](std::stop_token stop) mutable {
        RunOutcome outcome;
        outcome.report = last_run->carry_out(plan, work->run_control(stop, carry_step));
        outcome.plan = std::move(plan);
        outcome.last_run = std::move(last_run);
        return outcome;
    };
    auto done = [this](RunOutcome outcome) {
        _plan = std::move(outcome.plan);
        _last_run = std::move(outcome.last_run);
        const std::size_t total = _plan.size();
        const QString note = _last_run->journal_lost() ? _t("journal_lost_msg") : QString();
        _preview([this, report = std::move(outcome.report), total, note] {
            _show_summary(report, total, "done_msg", note);
        });
    };
    _long_work->run<RunOutcome>(LongWork::Kind::run, std::move(job), std::move(done));
}

void ZolvaneApp::_undo()
{
    if (!_last_run || !_last_run->offered()) {
        return;
    }
    const std::size_t total = _last_run->items();
    const QString folder = path_text(_last_run->folder());
    const QString question = _t(
        "confirm_undo_msg",
        {{"n", QString::number(total)}, {"src", elided_middle(folder)}, {"when", run_time_text(_last_run->started())}});
    if (!_dialogs.ask_yes_no(_t("confirm_title"), question)) {
        return;
    }
    auto job = [this, work = _long_work.get(), last_run = std::move(_last_run)](std::stop_token stop) mutable {
        RunOutcome outcome;
        LastRun::UndoResult result = last_run->take_back(work->run_control(stop, carry_step));
        outcome.report = std::move(result.report);
        outcome.undo = result.undo;
        outcome.last_run = std::move(last_run);
        return outcome;
    };
    auto done = [this, total](RunOutcome outcome) {
        _last_run = std::move(outcome.last_run);
        switch (outcome.undo) {
        case LastRun::Undo::done: break;
        case LastRun::Undo::busy:
            _long_work->set_busy(false);
            _dialogs.show_info(_t("undo"), _t("undo_busy_msg"));
            return;
        case LastRun::Undo::undone_already:
            _long_work->set_busy(false);
            _dialogs.show_info(_t("undo"), _t("undo_already_msg"));
            return;
        }
        if (!outcome.report.missing_folder.empty()) {
            // Nothing was touched: the same run stays for a later try.
            _long_work->set_busy(false);
            // The folder that is not there may be the output folder.
            const QString missing = path_text(outcome.report.missing_folder);
            _dialogs.show_info(_t("undo"), _t("undo_folder_missing_msg", {{"src", elided_middle(missing)}}));
            return;
        }
        auto summary = [this, report = std::move(outcome.report), total] {
            _show_summary(report, total, "undo_done_msg");
        };
        // A window started afresh, undoing a Run of before, has no folder
        // yet: there is nothing to preview.
        if (trimmed_text(folder_var.get()).isEmpty()) {
            summary();
        } else {
            _preview(std::move(summary));
        }
    };
    _long_work->run<RunOutcome>(LongWork::Kind::run, std::move(job), std::move(done));
}

void ZolvaneApp::_take_up_last_run(std::function<void()> step)
{
    // The form stays free: a Preview asked for meanwhile waits on the worker
    // behind this, and Undo Run is offered once this is done.
    _long_work->post(
        [this, last_run = std::move(_last_run), step = std::move(step)](std::stop_token) -> Worker::Finish {
            if (step) {
                step();
            }
            auto taken = std::make_shared<TakenUp>();
            taken->interrupted = last_run->take_up_newest();
            taken->last_run = last_run;
            return [this, taken] {
                _last_run = std::move(taken->last_run);
                _start_up_done = true;
                _update_undo();
                if (taken->interrupted) {
                    const QString folder = path_text(_last_run->folder());
                    _dialogs.show_info(_t("interrupted_title"),
                                       _t("interrupted_msg", {{"src", elided_middle(folder)},
                                                              {"ok", QString::number(taken->interrupted->done)},
                                                              {"total", QString::number(taken->interrupted->total)}}));
                }
            };
        });
}

void ZolvaneApp::_show_summary(const RunReport& report, std::size_t total, std::string_view done_key,
                               const QString& note)
{
    _long_work->set_busy(false);
    const auto with_note = [&note](QString text) { return note.isEmpty() ? text : text + "\n\n" + note; };
    if (report.stopped) {
        _dialogs.show_info(_t("done_title"), with_note(stopped_message(report, total, lang_var.get())));
    } else if (!report.failures.empty()) {
        _dialogs.show_warning(_t("partial_fail_title"), with_note(partial_fail_message(report, lang_var.get())));
    } else {
        _dialogs.show_info(_t("done_title"), with_note(_t(done_key, {{"n", QString::number(report.applied)}})));
    }
}

}  // namespace zolvane
