#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>

#include <QPointer>
#include <QString>

#include "base/plan_item.h"
#include "window/bound_value.h"
#include "carry/carry_out.h"
#include "carry/last_run.h"
#include "planning/rename_settings.h"
#include "window/catalogue.h"
#include "window/long_work.h"
#include "window/toolkit_texts.h"

class QCheckBox;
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

    TextVar lang_var{lang_chinese};
    TextVar folder_var;
    TextVar output_folder_var;
    TextVar new_format_var;
    TextVar mode_key_var{QStringLiteral("replace_all")};
    TextVar new_name_var;
    TextVar old_text_var;
    FlagVar case_sensitive_var{true};
    TextVar scope_key_var{QStringLiteral("all")};
    TextVar scope_chars_var;
    TextVar order_key_var{QStringLiteral("name")};
    TextVar date_format_var{QStringLiteral("yyyy-MM-dd HH.mm.ss")};
    std::optional<TextVar> mode_display_var;   // created by _build_ui
    std::optional<TextVar> order_display_var;  // created by _build_ui
    std::optional<TextVar> scope_display_var;  // created by _build_ui

    // The plan a Run carries out: the last one a Preview built.
    [[nodiscard]] const RenamePlan& held_plan() const noexcept { return _plan; }

    // Called on the worker before every item of a Run or an Undo Run and
    // between the chunks of every copy: tests hold or slow the work there.
    std::function<void()> carry_step;

    // Whether the worker has read the newest journal since the start: Undo
    // Run is offered from then on.
    [[nodiscard]] bool start_up_done() const noexcept { return _start_up_done; }

    // Whether a Preview, Run or Undo Run is going on, its dialogs included.
    [[nodiscard]] bool busy() const noexcept { return _long_work->busy(); }

    // Each widget's object name is its field name; an entry carries the name
    // of the field bound to it, e.g. "folder_var".
    QFrame* main_frame = nullptr;
    QLabel* lang_label = nullptr;
    QComboBox* lang_combo = nullptr;
    QLabel* contact_label = nullptr;
    QGroupBox* folder_group = nullptr;
    QPushButton* browse_btn = nullptr;
    QLabel* output_label = nullptr;
    QPushButton* output_browse_btn = nullptr;
    QLabel* new_format_label = nullptr;
    QGroupBox* settings_group = nullptr;
    QLabel* mode_label = nullptr;
    QComboBox* mode_combo = nullptr;
    QLabel* order_label = nullptr;
    QComboBox* order_combo = nullptr;
    QLabel* new_name_label = nullptr;
    QFrame* partial_frame = nullptr;
    QLabel* partial_old_label = nullptr;
    QCheckBox* case_sensitive_chk = nullptr;
    QLabel* scope_label = nullptr;
    QComboBox* scope_combo = nullptr;
    QFrame* date_frame = nullptr;  // shown only in the date mode
    QLabel* date_format_label = nullptr;
    QComboBox* date_format_combo = nullptr;
    QLabel* scope_chars_label = nullptr;
    QPushButton* preview_btn = nullptr;
    QPushButton* apply_btn = nullptr;
    QPushButton* clear_btn = nullptr;
    QPushButton* undo_btn = nullptr;
    QPushButton* stop_btn = nullptr;
    QFrame* progress_frame = nullptr;  // shown only while long work goes on
    QProgressBar* progress_bar = nullptr;
    QLabel* progress_label = nullptr;
    QGroupBox* preview_group = nullptr;
    QPlainTextEdit* preview_text = nullptr;

private:
    void _build_ui();
    void _refresh_i18n();
    void _update_mode_ui();
    void _on_lang_change();
    void _on_mode_selected();
    void _on_scope_selected();
    void _on_order_selected();
    void _choose_folder();
    void _choose_output_folder();

    [[nodiscard]] std::optional<std::int64_t> _parse_scope_chars() const;
    // The form as it was read, for the worker to build a plan from.
    [[nodiscard]] RenameSettings _read_form() const;
    // Then `next` runs, on the window's thread, once the Preview has ended:
    // shown, failed or stopped.
    void _preview(std::function<void()> next = {});
    void _clear_preview();
    void _apply();
    // Begins the journal, asks, then carries the held plan out.
    void _run_held_plan();
    void _carry_out_held_plan();
    void _undo();
    // At start, on the worker and with the form free: the newest journal's
    // run becomes the one Undo Run takes back.
    void _take_up_last_run(std::function<void()> step);
    void _update_undo();
    // Disables what could change the plan while long work goes on.
    void _lock_form(bool busy);
    // Ends a Run or an Undo Run: the form back, then its summary box, whose
    // plain success text is `done_key`.
    // `note`, when given, ends the text.
    void _show_summary(const RunReport& report, std::size_t total, std::string_view done_key, const QString& note = {});

    [[nodiscard]] QString _t(std::string_view key, std::initializer_list<Placeholder> values = {}) const;

    QWidget* _window;
    Dialogs& _dialogs;
    ToolkitTexts _toolkit_texts;
    QPointer<QFrame> _content;  // owns every widget; removed before the fields go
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
