#include "window/zolvane_app.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QShortcut>
#ifndef QT_NO_SESSIONMANAGER
#include <QSessionManager>
#endif
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include "window/close_guard.h"
#include "window/dialogs.h"
#include "window/path_text.h"
#include "window/progress_line.h"

namespace zolvane {

namespace {

// The bar's steps: fine enough for a million files.
constexpr int bar_steps = 1000;

}  // namespace

void ZolvaneApp::_watch_window()
{
    _window->installEventFilter(new CloseGuard(main_frame, [this] { return _allow_close(); }));
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), _window);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, main_frame, [this] { _stop(); });
    QObject::connect(stop_btn, &QPushButton::clicked, main_frame, [this] { _stop(); });
#ifndef QT_NO_SESSIONMANAGER
    // A logout: no one is there to answer a question.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, main_frame,
                     [this](QSessionManager&) { _stop_for_session_end(); });
#endif
}

void ZolvaneApp::_post_progress(WorkProgress progress)
{
    QMetaObject::invokeMethod(
        main_frame,
        [this, progress = std::move(progress)] {
            if (!_busy) {
                return;
            }
            _progress = progress;
            if (progress_frame->isVisible()) {
                _show_progress();
            }
        },
        Qt::QueuedConnection);
}

RunControl ZolvaneApp::_run_control(std::stop_token stop)
{
    RunControl control{std::move(stop), [this](const RunProgress& p) {
                           // Only the name: the folder is the one the form shows.
                           _post_progress({p.items_done, p.items_total, p.bytes_done, p.bytes_total,
                                           p.current != nullptr ? name_text(p.current->src) : QString()});
                       }};
    control.step = carry_step;
    return control;
}

void ZolvaneApp::_show_progress()
{
    const bool preview = _work == Work::preview;
    progress_label->setText(progress_line(_progress, preview, lang_var.get()));
    const std::optional<int> value = progress_value(_progress, preview, bar_steps);
    if (!value) {
        progress_bar->setRange(0, 0);  // moving to and fro: how much is still unknown
        return;
    }
    progress_bar->setRange(0, bar_steps);
    progress_bar->setValue(*value);
}

void ZolvaneApp::_set_busy(bool busy)
{
    if (_busy == busy) {
        return;
    }
    _busy = busy;
    // The button that started the work loses the focus while disabled, and
    // gets it back, so the keyboard goes on where it was.
    if (busy) {
        _focus_before_work = QApplication::focusWidget();
    }
    // Nothing may change the plan under a Run; the language may change.
    for (QWidget* field :
         {static_cast<QWidget*>(folder_group), static_cast<QWidget*>(settings_group),
          _window->findChild<QWidget*>(QStringLiteral("output_folder_var")), static_cast<QWidget*>(output_browse_btn),
          _window->findChild<QWidget*>(QStringLiteral("new_format_var")), static_cast<QWidget*>(preview_btn),
          static_cast<QWidget*>(apply_btn), static_cast<QWidget*>(clear_btn)}) {
        field->setEnabled(!busy);
    }
    _update_undo();
    preview_text->setReadOnly(busy);
    stop_btn->setEnabled(busy);
    // Over the form only: the language, Stop and the progress line stay
    // under the usual pointer.
    for (QWidget* live :
         {static_cast<QWidget*>(lang_combo), static_cast<QWidget*>(stop_btn), static_cast<QWidget*>(progress_frame)}) {
        if (busy) {
            live->setCursor(Qt::ArrowCursor);
        } else {
            live->unsetCursor();
        }
    }
    if (busy) {
        main_frame->setCursor(Qt::WaitCursor);
    } else {
        main_frame->unsetCursor();
        progress_frame->hide();
        if (_focus_before_work && _focus_before_work->isEnabled()) {
            _focus_before_work->setFocus();
        }
    }
}

void ZolvaneApp::_update_undo() { undo_btn->setEnabled(!_busy && _last_run && _last_run->offered()); }

void ZolvaneApp::_stop()
{
    if (_busy) {
        _worker->request_stop();
    }
}

bool ZolvaneApp::_close_if_asked()
{
    if (!_close_when_done) {
        return false;
    }
    _close_when_done = false;
    _set_busy(false);
    _window->close();
    return true;
}

bool ZolvaneApp::_allow_close()
{
    if (!_busy || _close_when_done) {
        return !_busy;
    }
    if (!_dialogs.ask_yes_no(_t("confirm_title"), _t("confirm_close_busy"))) {
        return false;
    }
    // The work may have ended while the question was open.
    if (!_busy) {
        return true;
    }
    _close_when_done = true;
    _worker->request_stop();
    return false;
}

void ZolvaneApp::_stop_for_session_end()
{
    if (!_busy) {
        return;
    }
    // The session may end the process soon after: wait here for the next
    // safe point, so that no item is left half-done.
    _close_when_done = true;
    _worker->request_stop();
    _worker->wait_idle();
}

}  // namespace zolvane
