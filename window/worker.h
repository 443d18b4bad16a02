#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

class QObject;

namespace zolvane {

// The window's one worker thread. Jobs run on it one after another, in the
// order they were given; each hands back a function that then runs on the
// thread of `context` (the window's), which must outlive the worker.
// A job given while another runs waits for it, so the window never waits.
class Worker {
public:
    using Finish = std::function<void()>;
    using Job = std::function<Finish(std::stop_token)>;

    explicit Worker(QObject* context);
    // Stops the job in hand, drops the waiting ones and waits for the thread.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void post(Job job);
    // Asks the job in hand, and the ones waiting, to stop at their next safe point.
    void request_stop();
    // Returns once no job runs or waits; their finishes are on their way.
    void wait_idle();

private:
    struct Waiting {
        Job job;
        std::stop_source stop;
    };

    void _loop(std::stop_token end);

    QObject* _context;  // outlives this worker
    std::mutex _mutex;
    std::condition_variable_any _changed;
    std::deque<Waiting> _waiting;
    std::stop_source _in_hand{std::nostopstate};
    bool _running = false;
    std::jthread _thread;  // last: started once the rest is there, joined first
};

}  // namespace zolvane
