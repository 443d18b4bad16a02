#include "window/zolvane_app.h"

#include <exception>
#include <memory>
#include <optional>
#include <vector>
#include <utility>

#include <QDateTime>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>

#include "planning/rename_plan.h"
#include "carry/carry_out.h"
#include "carry/last_run.h"
#include "faces/dated_plan.h"
#include "window/dialogs.h"
#include "window/failure_message.h"
#include "window/form_text.h"
#include "window/path_text.h"
#include "window/preview_content.h"
#include "window/run_summary.h"

namespace zolvane {

namespace {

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

void ZolvaneApp::_preview(std::function<void()> next)
{
    const QString lang = _lang_var.get();
    std::optional<RenameSettings> request;
    try {
        request = _form->read();
    } catch (const PlanError& failure) {
        // After a Run, the window is still busy with it: the box comes once it is not.
        _long_work->after_work([this, message = failure_message(lang, failure), next = std::move(next)] {
            _dialogs.show_error(_t("error_title"), message);
            if (next) {
                next();
            }
        });
        return;
    }
    auto job = [work = _long_work.get(), request = std::move(*request), lang](std::stop_token stop) {
        PlanOutcome outcome;
        PlanControl control{stop, [work](const PlanProgress& p) {
                                work->post_progress({p.planned, p.found, 0, 0, {}});
                            }};
        try {
            std::vector<bool> fell_back;
            outcome.plan = faces::plan_with_dates(request, control, &fell_back);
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
            _long_work->after_work([this, error = *outcome.error] { _dialogs.show_error(_t("error_title"), error); });
        } else if (!outcome.stopped) {
            _plan = std::move(outcome.plan);
            _preview_text->setPlainText(outcome.lines);
        }
        if (next) {
            _long_work->after_work(next);
        }
    };
    _long_work->run<PlanOutcome>(LongWork::Kind::preview, std::move(job), std::move(done));
}

void ZolvaneApp::_clear_preview()
{
    _plan.clear();
    _preview_text->clear();
}

void ZolvaneApp::_apply()
{
    if (_plan.empty()) {
        _preview([this] {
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
        _long_work->after_work([this, folder, kept = start.kept] { _ask_to_carry_out(folder, kept); });
    };
    _long_work->run<JournalStart>(LongWork::Kind::run, std::move(job), std::move(done));
}

void ZolvaneApp::_ask_to_carry_out(const QString& folder, bool kept)
{
    QString question = _t("confirm_msg", {{"n", QString::number(_plan.size())}, {"src", elided_middle(folder)}});
    if (!kept) {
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
}

void ZolvaneApp::_carry_out_held_plan()
{
    // The worker owns the plan and the last run while it works, and hands
    // them back.
    auto job = [this, work = _long_work.get(), plan = std::move(_plan),
                last_run = std::move(_last_run)](std::stop_token stop) mutable {
        RunOutcome outcome;
        outcome.report = last_run->carry_out(plan, work->run_control(stop, _carry_step));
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
        LastRun::UndoResult result = last_run->take_back(work->run_control(stop, _carry_step));
        outcome.report = std::move(result.report);
        outcome.undo = result.undo;
        outcome.last_run = std::move(last_run);
        return outcome;
    };
    auto done = [this, total](RunOutcome outcome) {
        _last_run = std::move(outcome.last_run);
        switch (outcome.undo) {
        case LastRun::Undo::done: break;
        case LastRun::Undo::busy: _show_after_work(_t("undo"), _t("undo_busy_msg")); return;
        case LastRun::Undo::undone_already: _show_after_work(_t("undo"), _t("undo_already_msg")); return;
        }
        if (!outcome.report.missing_folder.empty()) {
            // Nothing was touched: the same run stays for a later try.
            // The folder that is not there may be the output folder.
            const QString missing = path_text(outcome.report.missing_folder);
            _show_after_work(_t("undo"), _t("undo_folder_missing_msg", {{"src", elided_middle(missing)}}));
            return;
        }
        auto summary = [this, report = std::move(outcome.report), total] {
            _show_summary(report, total, "undo_done_msg");
        };
        // A window started afresh, undoing a Run of before, has no folder
        // yet: there is nothing to preview.
        if (trimmed_text(_form->folder_var.get()).isEmpty()) {
            _long_work->after_work(std::move(summary));
        } else {
            _preview(std::move(summary));
        }
    };
    _long_work->run<RunOutcome>(LongWork::Kind::run, std::move(job), std::move(done));
}

void ZolvaneApp::_show_after_work(const QString& title, const QString& message)
{
    _long_work->after_work([this, title, message] { _dialogs.show_info(title, message); });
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
    const auto with_note = [&note](QString text) { return note.isEmpty() ? text : text + "\n\n" + note; };
    if (report.stopped) {
        _dialogs.show_info(_t("done_title"), with_note(stopped_message(report, total, _lang_var.get())));
    } else if (!report.failures.empty()) {
        _dialogs.show_warning(_t("partial_fail_title"), with_note(partial_fail_message(report, _lang_var.get())));
    } else {
        _dialogs.show_info(_t("done_title"), with_note(_t(done_key, {{"n", QString::number(report.applied)}})));
    }
}

}  // namespace zolvane
