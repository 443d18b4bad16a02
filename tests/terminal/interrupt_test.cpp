#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <future>
#include <stop_token>
#include <string>
#include <thread>

#include "cli/terminal/terminal.h"
#include "tests/support/child_process.h"

namespace zolvane::terminal {
namespace {

// Each test installs the handler in a child of its own: it stays for the
// life of the process.

// A SIGINT sent to the process from another thread, as a terminal's Ctrl-C
// would be.
void send_interrupt_from_another_thread()
{
    std::thread([] {
        sigset_t interrupt_only;
        sigemptyset(&interrupt_only);
        sigaddset(&interrupt_only, SIGINT);
        pthread_sigmask(SIG_BLOCK, &interrupt_only, nullptr);
        ::kill(::getpid(), SIGINT);
    }).join();
}

TEST(InterruptTest, CtrlCAsksTheStopSourceAndEndsTheWaitForAnAnswer)
{
    const std::string answer = testing::run_in_child([] {
        // An answer that never comes: a pipe that stays open and empty.
        int input[2];
        if (::pipe(input) != 0 || ::dup2(input[0], STDIN_FILENO) < 0) return std::string("no pipe");
        std::stop_source stop;
        std::promise<void> stopped;
        const std::stop_callback on_stop(stop.get_token(), [&] { stopped.set_value(); });
        stop_on_interrupt(stop);
        if (interrupted()) return std::string("interrupted before Ctrl-C");
        std::thread sender([] { send_interrupt_from_another_thread(); });
        std::string line;
        const bool got_line = read_line(line);
        sender.join();
        stopped.get_future().wait();
        return std::string(got_line ? "line" : "no line") + (interrupted() ? ", interrupted" : "");
    });
    EXPECT_EQ(answer, "no line, interrupted");
}

TEST(InterruptTest, ASecondCtrlCEndsTheProgramAsTheSystemWould)
{
    const std::string answer = testing::run_in_child([] {
        std::stop_source stop;
        std::promise<void> stopped;
        const std::stop_callback on_stop(stop.get_token(), [&] { stopped.set_value(); });
        stop_on_interrupt(stop);
        send_interrupt_from_another_thread();
        stopped.get_future().wait();
        send_interrupt_from_another_thread();
        return std::string("still running");
    });
    EXPECT_EQ(answer, "child: ended with status " + std::to_string(SIGINT) + " after ''");
}

}  // namespace
}  // namespace zolvane::terminal
