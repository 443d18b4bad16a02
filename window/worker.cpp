/*
 * Runs posted jobs in order on one std::jthread: post queues each job with its own stop_source,
 * and _loop takes the front under the mutex, marks its source as the job in hand, runs it unlocked
 * and queues its finish onto the context's thread. _changed wakes the loop for new jobs and wakes
 * wait_idle once nothing runs or waits; the destructor clears the queue and stops the job in hand
 * before joining.
 */
#include "window/worker.h"

#include <memory>
#include <utility>

#include <QMetaObject>
#include <QObject>

namespace zolvane {

Worker::Worker(QObject* context) : _context(context), _thread([this](std::stop_token end) { _loop(end); }) {}

Worker::~Worker()
{
    {
        const std::lock_guard lock(_mutex);
        _waiting.clear();
        if (_in_hand.stop_possible()) {
            _in_hand.request_stop();
        }
    }
    _thread.request_stop();
    _thread.join();
}

void Worker::post(Job job)
{
    {
        const std::lock_guard lock(_mutex);
        _waiting.push_back({std::move(job), std::stop_source()});
    }
    _changed.notify_all();
}

void Worker::request_stop()
{
    const std::lock_guard lock(_mutex);
    if (_in_hand.stop_possible()) {
        _in_hand.request_stop();
    }
    for (Waiting& waiting : _waiting) {
        waiting.stop.request_stop();
    }
}

void Worker::wait_idle()
{
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [this] { return !_running && _waiting.empty(); });
}

void Worker::_loop(std::stop_token end)
{
    for (;;) {
        Waiting next;
        {
            std::unique_lock lock(_mutex);
            // With the queue cleared, a stop from the destructor makes this wait return false,
            // ending the loop.
            if (!_changed.wait(lock, end, [this] { return !_waiting.empty(); })) {
                return;
            }
            next = std::move(_waiting.front());
            _waiting.pop_front();
            _in_hand = next.stop;
            _running = true;
        }
        // Shared, because a queued call may copy what it carries.
        auto finish = std::make_shared<Finish>(next.job(next.stop.get_token()));
        {
            const std::lock_guard lock(_mutex);
            // Handed over while the lock is held: wait_idle returns only
            // once the finish is on its way, ahead of anything posted after.
            if (*finish) {
                QMetaObject::invokeMethod(
                    _context, [finish] { (*finish)(); }, Qt::QueuedConnection);
            }
            // Back to no stop state, so a request_stop between jobs reaches only the waiting ones.
            _in_hand = std::stop_source(std::nostopstate);
            _running = false;
        }
        _changed.notify_all();
    }
}

}  // namespace zolvane
