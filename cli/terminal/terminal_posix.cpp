#include "cli/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace zolvane::terminal {
namespace {

int descriptor(Stream stream) { return stream == Stream::out ? STDOUT_FILENO : STDERR_FILENO; }

// The signal handler may only do what is safe in one: it sets a flag and
// writes a byte into a pipe. A thread of its own reads the byte and asks the
// stop source to stop, since request_stop runs the stop callbacks and takes
// locks, which nothing in a handler may.
volatile std::sig_atomic_t interrupt_came = 0;
int interrupt_pipe[2] = {-1, -1};

extern "C" void on_interrupt(int)
{
    const int saved = errno;
    interrupt_came = 1;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(interrupt_pipe[1], &byte, 1);
    errno = saved;
}

void watch_for_interrupt(std::stop_source stop)
{
    char byte = 0;
    while (::read(interrupt_pipe[0], &byte, 1) < 0 && errno == EINTR) {
    }
    stop.request_stop();
}

}  // namespace

std::vector<std::string> utf8_arguments(int argc, char** argv) { return {argv, argv + argc}; }

bool input_is_terminal() { return isatty(STDIN_FILENO) == 1; }

bool is_terminal(Stream stream) { return isatty(descriptor(stream)) == 1; }

void write(Stream stream, std::string_view utf8)
{
    const int fd = descriptor(stream);
    while (!utf8.empty()) {
        const ssize_t written = ::write(fd, utf8.data(), utf8.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return;  // a closed pipe or a full disk: nobody is left to tell
        }
        utf8.remove_prefix(static_cast<std::size_t>(written));
    }
}

bool read_line(std::string& line)
{
    // Byte by byte, so that nothing after the line end is taken from a
    // stream the caller may read on; and through poll, which a Ctrl-C
    // interrupts even where the handler asks for calls to be restarted.
    line.clear();
    for (;;) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (interrupt_came != 0) return false;
        const int ready = ::poll(&input, 1, 250);
        if (ready < 0 && errno != EINTR) return false;
        if (ready <= 0) continue;
        char byte = 0;
        const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return !line.empty();
        if (byte == '\n') break;
        line += byte;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

void stop_on_interrupt(std::stop_source stop)
{
    if (interrupt_pipe[0] != -1) return;
    if (::pipe(interrupt_pipe) != 0) return;
    ::fcntl(interrupt_pipe[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(interrupt_pipe[1], F_SETFD, FD_CLOEXEC);
    // Only the handler's end must never wait.
    ::fcntl(interrupt_pipe[1], F_SETFL, O_NONBLOCK);

    // The watcher never takes the signal itself, so that it interrupts the
    // thread that may be waiting for an answer.
    sigset_t interrupt_only;
    sigemptyset(&interrupt_only);
    sigaddset(&interrupt_only, SIGINT);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &interrupt_only, &before);
    std::thread(watch_for_interrupt, std::move(stop)).detach();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);

    // A second Ctrl-C ends the program as the system would: what was done
    // is in the journal, which survives that.
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

bool interrupted() { return interrupt_came != 0; }

std::string user_language()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return std::string_view(value).starts_with("zh") ? "zh" : "en";
        }
    }
    return "en";
}

ProgressSurface standard_error_surface()
{
    ProgressSurface surface;
    surface.columns = [] {
        winsize size{};
        if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return static_cast<int>(size.ws_col);
        return 0;
    };
    surface.now_ms = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    surface.write = [](std::string_view text) { write(Stream::err, text); };
    return surface;
}

}  // namespace zolvane::terminal
