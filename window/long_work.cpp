#include "window/long_work.h"

#include <utility>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QWidget>
#ifndef QT_NO_SESSIONMANAGER
#include <QSessionManager>
#endif

#include "window/catalogue.h"
#include "window/close_guard.h"
#include "window/dialogs.h"
#include "window/path_text.h"

namespace zolvane {

namespace {

// The bar's steps: fine enough for a million files.
constexpr int bar_steps = 1000;

}  // namespace

LongWork::LongWork(const LongWorkWidgets& widgets, Dialogs& dialogs, std::function<QString()> lang,
                   std::function<void(bool busy)> lock_form)
    : _widgets(widgets), _dialogs(dialogs), _lang(std::move(lang)), _lock_form(std::move(lock_form)),
      _worker(widgets.main_frame)
{
    _watch_window();
}

void LongWork::_watch_window()
{
    QFrame* const context = _widgets.main_frame;
    _widgets.window->installEventFilter(new CloseGuard(context, [this] { return _allow_close(); }));
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), _widgets.window);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, context, [this] { _stop(); });
    QObject::connect(_widgets.stop_btn, &QPushButton::clicked, context, [this] { _stop(); });
#ifndef QT_NO_SESSIONMANAGER
    // A logout: no one is there to answer a question.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, context,
                     [this](QSessionManager&) { _stop_for_session_end(); });
#endif
}

void LongWork::_start(Kind kind, Worker::Job job)
{
    _set_busy(true);
    _kind = kind;
    _progress = {};
    const unsigned job_id = ++_job;
    // Short work shows nothing; the progress line appears once it has lasted.
    QTimer::singleShot(_progress_delay, _widgets.main_frame, [this, job_id] {
        if (_busy && _job == job_id) {
            _widgets.progress_frame->show();
            _show_progress();
        }
    });
    _worker.post([this, job_id, job = std::move(job)](std::stop_token stop) -> Worker::Finish {
        Worker::Finish done = job(stop);
        return [this, job_id, done] {
            _widgets.progress_frame->hide();
            if (_close_if_asked()) {
                return;
            }
            done();
            // Work that `done` started carries the busy time on.
            if (_job == job_id) {
                _set_busy(false);
                _run_after_work();
            }
        };
    });
}

void LongWork::post(Worker::Job job) { _worker.post(std::move(job)); }

void LongWork::after_work(std::function<void()> then)
{
    _after_work.push_back(std::move(then));
    if (!_busy) {
        _run_after_work();
    }
}

void LongWork::_run_after_work()
{
    // One of them may start work: the rest wait for its end.
    while (!_busy && !_after_work.empty()) {
        std::function<void()> then = std::move(_after_work.front());
        _after_work.erase(_after_work.begin());
        then();
    }
}

void LongWork::post_progress(WorkProgress progress)
{
    QMetaObject::invokeMethod(
        _widgets.main_frame,
        [this, progress = std::move(progress)] {
            if (!_busy) {
                return;
            }
            _progress = progress;
            if (_widgets.progress_frame->isVisible()) {
                _show_progress();
            }
        },
        Qt::QueuedConnection);
}

RunControl LongWork::run_control(std::stop_token stop, std::function<void()> step)
{
    RunControl control{std::move(stop), [this](const RunProgress& p) {
                           // Only the name: the folder is the one the form shows.
                           post_progress({p.items_done, p.items_total, p.bytes_done, p.bytes_total,
                                          p.current != nullptr ? name_text(p.current->src) : QString()});
                       }};
    control.step = std::move(step);
    return control;
}

void LongWork::relabel()
{
    if (_busy) {
        _show_progress();
    }
}

void LongWork::_show_progress()
{
    const bool preview = _kind == Kind::preview;
    _widgets.progress_label->setText(progress_line(_progress, preview, _lang()));
    const std::optional<int> value = progress_value(_progress, preview, bar_steps);
    if (!value) {
        _widgets.progress_bar->setRange(0, 0);  // moving to and fro: how much is still unknown
        return;
    }
    _widgets.progress_bar->setRange(0, bar_steps);
    _widgets.progress_bar->setValue(*value);
}

void LongWork::_set_busy(bool busy)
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
    _lock_form(busy);
    _widgets.stop_btn->setEnabled(busy);
    // Over the form only: the language, Stop and the progress line stay
    // under the usual pointer.
    for (QWidget* live : {static_cast<QWidget*>(_widgets.lang_combo), static_cast<QWidget*>(_widgets.stop_btn),
                          static_cast<QWidget*>(_widgets.progress_frame)}) {
        if (busy) {
            live->setCursor(Qt::ArrowCursor);
        } else {
            live->unsetCursor();
        }
    }
    if (busy) {
        _widgets.main_frame->setCursor(Qt::WaitCursor);
    } else {
        _widgets.main_frame->unsetCursor();
        _widgets.progress_frame->hide();
        if (_focus_before_work && _focus_before_work->isEnabled()) {
            _focus_before_work->setFocus();
        }
    }
}

void LongWork::_stop()
{
    if (_busy) {
        _worker.request_stop();
    }
}

bool LongWork::_close_if_asked()
{
    if (!_close_when_done) {
        return false;
    }
    _close_when_done = false;
    _set_busy(false);
    _widgets.window->close();
    return true;
}

bool LongWork::_allow_close()
{
    if (!_busy || _close_when_done) {
        return !_busy;
    }
    const QString lang = _lang();
    if (!_dialogs.ask_yes_no(_t(lang, "confirm_title"), _t(lang, "confirm_close_busy"))) {
        return false;
    }
    // The work may have ended while the question was open.
    if (!_busy) {
        return true;
    }
    _close_when_done = true;
    _worker.request_stop();
    return false;
}

void LongWork::_stop_for_session_end()
{
    if (!_busy) {
        return;
    }
    // The session may end the process soon after: wait here for the next
    // safe point, so that no item is left half-done.
    _close_when_done = true;
    _worker.request_stop();
    _worker.wait_idle();
}

}  // namespace zolvane
