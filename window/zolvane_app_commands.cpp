#include "window/zolvane_app.h"

#include <exception>
#include <memory>
#include <unordered_map>
#include <vector>
#include <utility>

#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "photo_dates/read_taken_time.h"
#include "planning/rename_plan.h"
#include "carry/carry_out.h"
#include "carry/journal/run_journal.h"
#include "carry/state_folder.h"
#include "carry/take_back.h"
#include "window/dialogs.h"
#include "window/failure_message.h"
#include "window/form_text.h"
#include "window/mode_keys.h"
#include "window/path_text.h"
#include "window/preview_content.h"
#include "window/run_summary.h"

namespace zolvane {

namespace {

// Work that ends sooner shows no progress line at all.
constexpr int progress_delay = 300;  // ms

std::string as_string(const QByteArray& bytes) { return {bytes.constData(), static_cast<std::size_t>(bytes.size())}; }

// What a Preview on the worker ends with: the plan and its lines, the text
// of its error box, or nothing when it was stopped.
struct PlanOutcome {
    RenamePlan plan;
    QString lines;
    std::optional<QString> error;
    bool stopped = false;
};

// A Run or an undo on the worker: the report and what the worker was given,
// handed back.
struct RunOutcome {
    RunReport report;
    RenamePlan plan;
    std::vector<DoneItem> done;
    std::shared_ptr<RunJournal> journal;
    bool journal_lost = false;  // a write failed: the journal no longer offers this run
};

// A Run's journal, begun on the worker before the question, and the plan it
// was begun for, handed back.
struct JournalStart {
    RenamePlan plan;
    std::shared_ptr<StateFolder> state;
    std::shared_ptr<RunJournal> journal;
};

// The time of a run as the user's locale writes it, whatever the window's
// language.
QString run_time_text(const QDateTime& time) { return QLocale().toString(time, QLocale::ShortFormat); }

}  // namespace

struct ZolvaneApp::PlanRequest {
    RenameSettings settings;

    // `fell_back`, when given, tells per item of a plan named by the date
    // taken whether its date is only the file's date modified.
    [[nodiscard]] RenamePlan build(const PlanControl& control = {}, std::vector<bool>* fell_back = nullptr) const
    {
        // Each file's moment is read once; where it came from is kept for
        // the preview's lines.
        std::unordered_map<std::filesystem::path::string_type, planning::DateSource> sources;
        RenameSettings dated = settings;
        dated.dates.read = [&sources](const std::filesystem::path& file) {
            const planning::TakenTime moment = photo_dates::read_taken_time(file);
            sources.emplace(file.native(), moment.source);
            return moment;
        };
        RenamePlan plan = plan_renames(dated, control);
        if (fell_back != nullptr && settings.mode == Mode::date) {
            fell_back->assign(plan.size(), false);
            for (std::size_t k = 0; k < plan.size(); ++k) {
                const auto found = sources.find(plan[k].src.native());
                (*fell_back)[k] = found != sources.end() && found->second == planning::DateSource::modified;
            }
        }
        return plan;
    }
};

template <typename Result>
void ZolvaneApp::_in_background(Work work, std::function<Result(std::stop_token)> job, std::function<void(Result)> done)
{
    _set_busy(true);
    _work = work;
    _progress = {};
    const unsigned job_id = ++_job;
    // Short work shows nothing; the progress line appears once it has lasted.
    QTimer::singleShot(progress_delay, main_frame, [this, job_id] {
        if (_busy && _job == job_id) {
            progress_frame->show();
            _show_progress();
        }
    });
    if (_worker.joinable()) {
        _worker.join();  // ended already: its last act was to hand its result over
    }
    _worker = std::jthread([this, job = std::move(job), done = std::move(done)](std::stop_token stop) mutable {
        // Shared, because a queued call may copy what it carries.
        auto result = std::make_shared<Result>(job(stop));
        QMetaObject::invokeMethod(
            main_frame,
            [this, result, done = std::move(done)] {
                progress_frame->hide();
                if (_close_if_asked()) {
                    return;
                }
                done(std::move(*result));
            },
            Qt::QueuedConnection);
    });
}

std::optional<std::int64_t> ZolvaneApp::_parse_scope_chars() const { return parse_scope_count(scope_chars_var.get()); }

ZolvaneApp::PlanRequest ZolvaneApp::_read_form() const
{
    // Read in this order: a bad scope count is reported before the planner
    // runs, whatever the mode and also while the partial row is hidden.
    PlanRequest request;
    RenameSettings& settings = request.settings;
    settings = keyed_settings(as_string(mode_key_var.get().toUtf8()), as_string(scope_key_var.get().toUtf8()),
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
    return request;
}

RenamePlan ZolvaneApp::_get_plan() const { return _read_form().build(); }

void ZolvaneApp::_preview(std::function<void()> next)
{
    const QString lang = lang_var.get();
    std::optional<PlanRequest> request;
    try {
        request = _read_form();
    } catch (const PlanError& failure) {
        // After a Run, the window is still busy with it.
        _set_busy(false);
        _dialogs.show_error(_t("error_title"), failure_message(lang, failure));
        if (next) {
            next();
        }
        return;
    }
    auto job = [this, request = std::move(*request), lang](std::stop_token stop) {
        PlanOutcome outcome;
        PlanControl control{stop, [this](const PlanProgress& p) { _post_progress({p.planned, p.found, 0, 0, {}}); }};
        try {
            std::vector<bool> fell_back;
            outcome.plan = request.build(control, &fell_back);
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
            _set_busy(false);
            _dialogs.show_error(_t("error_title"), *outcome.error);
        } else if (!outcome.stopped) {
            _plan = std::move(outcome.plan);
            preview_text->setPlainText(outcome.lines);
        }
        if (next) {
            next();
        } else {
            _set_busy(false);
        }
    };
    _in_background<PlanOutcome>(Work::preview, std::move(job), std::move(done));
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
            _set_busy(false);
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
    // question can say when it could not be.
    const QString folder = trimmed_text(folder_var.get());
    auto job = [plan = std::move(_plan), folder = path_from_text(folder)](std::stop_token) mutable {
        JournalStart start;
        start.plan = std::move(plan);
        auto state = std::make_shared<StateFolder>();
        const std::filesystem::path state_path = default_state_folder();
        if (!state_path.empty() && !state->open(state_path, StateFolder::Missing::create) && state->writable()) {
            std::error_code ec;
            start.journal = RunJournal::begin(*state, folder, start.plan, ec);
            start.state = std::move(state);
        }
        return start;
    };
    auto done = [this, folder](JournalStart start) {
        _plan = std::move(start.plan);
        _set_busy(false);
        QString question = _t("confirm_msg", {{"n", QString::number(_plan.size())}, {"src", elided_middle(folder)}});
        if (!start.journal) {
            question = _t("undo_memory_only") + "\n\n" + question;
        }
        if (!_dialogs.ask_yes_no(_t("confirm_title"), question)) {
            if (start.journal) {
                start.journal->discard(*start.state);
            }
            return;
        }
        _carry_out_held_plan(std::move(start.journal));
    };
    _in_background<JournalStart>(Work::run, std::move(job), std::move(done));
}

void ZolvaneApp::_carry_out_held_plan(std::shared_ptr<RunJournal> journal)
{
    const QString folder = trimmed_text(folder_var.get());
    // The worker owns the plan while it carries it out, and hands it back.
    auto job = [this, plan = std::move(_plan), journal = std::move(journal)](std::stop_token stop) mutable {
        RunOutcome outcome;
        RunControl control = _run_control(stop);
        control.journal = journal.get();
        outcome.report = carry_out_plan(plan, control);
        outcome.journal_lost = journal && journal->lost();
        outcome.journal = std::move(journal);
        outcome.plan = std::move(plan);
        return outcome;
    };
    auto done = [this, folder, started = QDateTime::currentDateTime()](RunOutcome outcome) {
        _plan = std::move(outcome.plan);
        const std::size_t total = _plan.size();
        _last_run = std::move(outcome.report.done);
        _last_run_journal = _last_run.empty() ? nullptr : std::move(outcome.journal);
        _last_run_folder = folder;
        _last_run_time = started;
        RunReport report = std::move(outcome.report);
        const QString note = outcome.journal_lost ? _t("journal_lost_msg") : QString();
        _preview([this, report = std::move(report), total, note] { _show_summary(report, total, "done_msg", note); });
    };
    _in_background<RunOutcome>(Work::run, std::move(job), std::move(done));
}

void ZolvaneApp::_undo()
{
    if (_last_run.empty()) {
        return;
    }
    const QString question = _t("confirm_undo_msg", {{"n", QString::number(_last_run.size())},
                                                     {"src", elided_middle(_last_run_folder)},
                                                     {"when", run_time_text(_last_run_time)}});
    if (!_dialogs.ask_yes_no(_t("confirm_title"), question)) {
        return;
    }
    // Another window may have read the same journal at its start.
    if (_last_run_journal) {
        switch (_last_run_journal->claim_for_undo()) {
        case RunJournal::Claim::claimed:
        case RunJournal::Claim::failed: break;
        case RunJournal::Claim::busy: _dialogs.show_info(_t("undo"), _t("undo_busy_msg")); return;
        case RunJournal::Claim::undone_already:
            _last_run.clear();
            _last_run_journal.reset();
            undo_btn->setEnabled(false);
            _dialogs.show_info(_t("undo"), _t("undo_already_msg"));
            return;
        }
    }

    auto job = [this, done = std::move(_last_run),
                journal = std::move(_last_run_journal)](std::stop_token stop) mutable {
        RunOutcome outcome;
        RunControl control = _run_control(stop);
        control.journal = journal.get();
        outcome.report = take_back_run(done, control);
        // The run stays offered until an undo has brought something back
        // and gone through to its end.
        if (journal && !outcome.report.stopped && outcome.report.applied > 0) {
            journal->mark_undone();
        } else if (journal) {
            journal->release();
        }
        outcome.done = std::move(done);
        outcome.journal = std::move(journal);
        return outcome;
    };
    auto done = [this](RunOutcome outcome) {
        const std::size_t total = outcome.done.size();
        if (!outcome.report.missing_folder.empty()) {
            // Nothing was touched: the same run stays for a later try.
            _last_run = std::move(outcome.done);
            _last_run_journal = std::move(outcome.journal);
            _set_busy(false);
            _dialogs.show_info(_t("undo"), _t("undo_folder_missing_msg", {{"src", elided_middle(_last_run_folder)}}));
            return;
        }
        // Once only: what failed to come back stays as the summary lists it,
        // unless nothing came back at all. A stop keeps what was not reached
        // yet, which is the front: the undo goes from the last item back.
        _last_run = std::move(outcome.done);
        const std::size_t reached =
            outcome.report.applied + outcome.report.failures.size() + outcome.report.passed_over;
        if (outcome.report.stopped) {
            _last_run.resize(total - reached);
        } else if (outcome.report.applied > 0) {
            _last_run.clear();
        }
        _last_run_journal = _last_run.empty() ? nullptr : std::move(outcome.journal);
        RunReport report = std::move(outcome.report);
        auto summary = [this, report = std::move(report), total] { _show_summary(report, total, "undo_done_msg"); };
        // A window started afresh, undoing a Run of before, has no folder
        // yet: there is nothing to preview.
        if (trimmed_text(folder_var.get()).isEmpty()) {
            summary();
        } else {
            _preview(std::move(summary));
        }
    };
    _in_background<RunOutcome>(Work::run, std::move(job), std::move(done));
}

void ZolvaneApp::_take_up_last_journal()
{
    StateFolder state;
    const std::filesystem::path state_path = default_state_folder();
    if (state_path.empty() || state.open(state_path, StateFolder::Missing::leave)) {
        return;
    }
    std::optional<OpenedJournal> opened = open_newest_journal(state);
    if (!opened || opened->run.undone || opened->run.done == 0) {
        return;
    }
    RecordedRun& run = opened->run;
    _last_run = std::move(run.done_items);
    _last_run_journal = std::move(opened->journal);
    _last_run_folder = path_text(run.folder);
    _last_run_time = QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(run.started.time_since_epoch()).count());
    undo_btn->setEnabled(true);
    if (!run.finished) {
        // Once the window is up, not before it.
        QTimer::singleShot(0, main_frame, [this, done = run.done, total = run.total] {
            _dialogs.show_info(_t("interrupted_title"), _t("interrupted_msg", {{"src", elided_middle(_last_run_folder)},
                                                                               {"ok", QString::number(done)},
                                                                               {"total", QString::number(total)}}));
        });
    }
}

void ZolvaneApp::_show_summary(const RunReport& report, std::size_t total, std::string_view done_key,
                               const QString& note)
{
    _set_busy(false);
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
