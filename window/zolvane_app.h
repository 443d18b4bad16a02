#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <utility>

#include <QPointer>
#include <QString>

#include "base/plan_item.h"
#include "window/bound_value.h"
#include "carry/carry_out.h"
#include "carry/last_run.h"
#include "planning/rename_settings.h"
#include "window/catalogue.h"
#include "window/long_work.h"
#include "window/rename_form.h"
#include "window/toolkit_texts.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace zolvane {

class Dialogs;

// The one window: the form, the held plan and the Preview, Clear Preview,
// Run and Undo Run commands. Builds its widgets into `window`; `dialogs` must outlive it.
// Preview, Run and Undo Run work on one worker thread that the window owns;
// the window keeps answering and can stop them. At start the worker reads the
// newest journal; Undo Run becomes available once it has.
class ZolvaneApp {
public:
    // `start_up_step`, when given, is called on the worker just before it
    // reads the newest journal at start: tests hold the worker there.
    ZolvaneApp(QWidget* window, Dialogs& dialogs, std::function<void()> start_up_step = {});
    ~ZolvaneApp();
    ZolvaneApp(const ZolvaneApp&) = delete;
    ZolvaneApp& operator=(const ZolvaneApp&) = delete;

    // The plan a Run carries out: the last one a Preview built.
    [[nodiscard]] const RenamePlan& held_plan() const noexcept { return _plan; }

    // Called on the worker before every item of a Run or an Undo Run and
    // between the chunks of every copy: tests hold or slow the work there.
    // Set while no work goes on.
    void set_carry_step(std::function<void()> step) { _carry_step = std::move(step); }
    // How long work goes before its progress line appears.
    void set_progress_delay(std::chrono::milliseconds delay);

    // Whether the worker has read the newest journal since the start: Undo
    // Run is offered from then on.
    [[nodiscard]] bool start_up_done() const noexcept { return _start_up_done; }

    // Whether a Preview, Run or Undo Run is going on, its dialogs included.
    [[nodiscard]] bool busy() const noexcept { return _long_work->busy(); }

    // The form's values, bound to its widgets. Every widget has an object
    // name (its field's name, e.g. "preview_btn"; an entry carries the name
    // of the value bound to it, e.g. "folder_var"), to be found by.
    [[nodiscard]] RenameForm& form() noexcept { return *_form; }

private:
    void _build_ui();
    void _refresh_i18n();
    void _on_lang_change();

    // Then `next` runs, on the window's thread and with the form free, once
    // the Preview has ended: shown, failed or stopped.
    void _preview(std::function<void()> next = {});
    void _clear_preview();
    void _apply();
    // Begins the journal, asks, then carries the held plan out.
    void _run_held_plan();
    // The question before a Run; `kept`: its journal could be begun.
    void _ask_to_carry_out(const QString& folder, bool kept);
    void _carry_out_held_plan();
    void _undo();
    // At start, on the worker and with the form free: the newest journal's
    // run becomes the one Undo Run takes back.
    void _take_up_last_run(std::function<void()> step);
    void _update_undo();
    // Disables what could change the plan while long work goes on.
    void _lock_form(bool busy);
    // Ends a Run or an Undo Run, once the form is back: its summary box, whose
    // plain success text is `done_key`.
    // `note`, when given, ends the text.
    void _show_summary(const RunReport& report, std::size_t total, std::string_view done_key, const QString& note = {});

    // An information box, once the form is free.
    void _show_after_work(const QString& title, const QString& message);

    [[nodiscard]] QString _t(std::string_view key, std::initializer_list<Placeholder> values = {}) const;

    QWidget* _window;
    Dialogs& _dialogs;
    ToolkitTexts _toolkit_texts;
    TextVar _lang_var{lang_chinese};
    std::function<void()> _carry_step;
    QPointer<QFrame> _content;  // owns every widget; removed before the fields go
    std::unique_ptr<RenameForm> _form;

    QFrame* _main_frame = nullptr;
    QLabel* _lang_label = nullptr;
    QComboBox* _lang_combo = nullptr;
    QLabel* _contact_label = nullptr;
    QPushButton* _preview_btn = nullptr;
    QPushButton* _apply_btn = nullptr;
    QPushButton* _clear_btn = nullptr;
    QPushButton* _undo_btn = nullptr;
    QPushButton* _stop_btn = nullptr;
    QFrame* _progress_frame = nullptr;  // shown only while long work goes on
    QProgressBar* _progress_bar = nullptr;
    QLabel* _progress_label = nullptr;
    QGroupBox* _preview_group = nullptr;
    QPlainTextEdit* _preview_text = nullptr;
    RenamePlan _plan;
    // The last Run, for Undo Run: this window's own, or the one the newest
    // journal told of at start. Handed to the worker while it works on it,
    // and back: null meanwhile.
    std::shared_ptr<LastRun> _last_run = std::make_shared<LastRun>();

    bool _start_up_done = false;
    // The one worker and the busy state; made once the widgets are, and
    // ended before anything its work could use goes. Jobs on the worker hold
    // a pointer of their own to it: this field is cleared before the worker
    // has ended.
    std::unique_ptr<LongWork> _long_work;
};

}  // namespace zolvane
