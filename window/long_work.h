#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

#include <QPointer>
#include <QString>

#include "carry/carry_out.h"
#include "window/progress_line.h"
#include "window/worker.h"

class QComboBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace zolvane {

class Dialogs;

// The window's widgets that long work shows itself in.
struct LongWorkWidgets {
    QWidget* window = nullptr;
    QFrame* main_frame = nullptr;     // the context of every queued call; outlives the LongWork
    QComboBox* lang_combo = nullptr;  // free while busy, like Stop and the progress line
    QPushButton* stop_btn = nullptr;
    QFrame* progress_frame = nullptr;
    QProgressBar* progress_bar = nullptr;
    QLabel* progress_label = nullptr;
};

// The window's long work on its one worker thread: the busy state, the
// progress line shown once work has lasted, Stop and Esc, a close while busy
// and the session's end. The window keeps answering meanwhile.
class LongWork {
public:
    enum class Kind { preview, run };

    // `lang` gives the window's language; `lock_form` disables the form's
    // fields while busy and enables them again afterwards.
    LongWork(const LongWorkWidgets& widgets, Dialogs& dialogs, std::function<QString()> lang,
             std::function<void(bool busy)> lock_form);
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

    // Whether a Preview, Run or Undo Run is going on, its dialogs included.
    [[nodiscard]] bool busy() const noexcept { return _busy; }

    // How long work goes before its progress line appears: work that ends
    // sooner shows none. Tests set it out of a busy machine's reach.
    void set_progress_delay(std::chrono::milliseconds delay) noexcept { _progress_delay = delay; }

    // Work on the worker, the form busy meanwhile: `job` runs there with a
    // stop token, `done` runs here with its result. The result travels by a
    // queued call, so the worker writes nothing the window reads. Busy from
    // the start until `done` has returned, and on while work that `done`
    // starts goes on: a chain of works is one busy time.
    template <typename Result>
    void run(Kind kind, std::function<Result(std::stop_token)> job, std::function<void(Result)> done)
    {
        _start(kind, [job = std::move(job), done = std::move(done)](std::stop_token stop) -> Worker::Finish {
            // Shared, because a queued call may copy what it carries.
            auto result = std::make_shared<Result>(job(stop));
            return [result, done] { done(std::move(*result)); };
        });
    }
    // Work on the worker that leaves the form free and shows no progress.
    void post(Worker::Job job);

    // Runs `then` once no work goes on: at once when none does, else as soon
    // as the busy time has ended. A work's closing dialogs come this way, so
    // that they find the form free.
    void after_work(std::function<void()> then);

    // Called on the worker: hands a report to the window's thread.
    void post_progress(WorkProgress progress);
    // A run's control whose reports reach the progress line; `step` runs
    // before every item.
    [[nodiscard]] RunControl run_control(std::stop_token stop, std::function<void()> step);
    // Shows the progress line again in the window's language.
    void relabel();

private:
    void _set_busy(bool busy);
    void _start(Kind kind, Worker::Job job);
    void _run_after_work();
    void _show_progress();
    void _stop();
    // After a job: true when a close waits for the work to end, and then the
    // window closes.
    bool _close_if_asked();
    [[nodiscard]] bool _allow_close();
    void _watch_window();
    void _stop_for_session_end();

    LongWorkWidgets _widgets;
    Dialogs& _dialogs;
    std::function<QString()> _lang;
    std::function<void(bool)> _lock_form;

    bool _busy = false;
    std::vector<std::function<void()>> _after_work;
    QPointer<QWidget> _focus_before_work;
    bool _close_when_done = false;
    Kind _kind = Kind::preview;
    WorkProgress _progress;
    unsigned _job = 0;  // counts jobs, so a late timer knows its job has ended
    std::chrono::milliseconds _progress_delay{300};
    // Last: the worker ends, at its next safe point, before anything it
    // could use goes. The widgets it reports to must outlive this.
    Worker _worker;
};

}  // namespace zolvane
