/*
 * Starts a program in a forked child with standard output and error on pipes and standard input on
 * a pipe or a pseudo-terminal, then gathers both outputs and the exit status. The constructor sets
 * all of this up and writes the whole input before returning. wait collects the result, and if it
 * never ran, the destructor kills and reaps the child.
 */
#include "tests/support/program_run.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zolvane::testing {

namespace {

void write_all(int fd, const std::string& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        // Interrupted writes are retried, while any other failure silently drops the rest of the
        // bytes.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        written += static_cast<std::size_t>(n);
    }
}

}  // namespace

RunningProgram::RunningProgram(const ProgramCall& call)
{
    int out[2];
    int err[2];
    int in[2] = {-1, -1};
    if (::pipe(out) != 0 || ::pipe(err) != 0) {
        std::abort();
    }
    std::string terminal_name;
    if (call.input_terminal) {
        _terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (_terminal < 0 || ::grantpt(_terminal) != 0 || ::unlockpt(_terminal) != 0) {
            std::abort();
        }
        // The name is copied before fork so the child can open the terminal's other side by it.
        terminal_name = ::ptsname(_terminal);
    } else if (::pipe(in) != 0) {
        std::abort();
    }
    _pid = ::fork();
    if (_pid < 0) {
        std::abort();
    }
    if (_pid == 0) {
        for (const auto& [name, value] : call.environment) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        int input = in[0];
        if (call.input_terminal) {
            ::setsid();  // the terminal becomes the child's own
            input = ::open(terminal_name.c_str(), O_RDWR);
        }
        ::dup2(input, STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        // A write end left open here would keep wait from ever seeing end of input. Entries of -1,
        // which stand for unused pipes or terminal, fail the test and are skipped.
        for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1], _terminal, input}) {
            if (fd > STDERR_FILENO) {
                ::close(fd);
            }
        }
        // Ctrl-C as the program would meet it: not ignored, whatever this
        // process does with it.
        std::signal(SIGINT, SIG_DFL);
        // The first argument is both the path given to execv, which does not search PATH, and
        // argv[0].
        std::vector<char*> argv;
        for (const std::string& argument : call.arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    _out = out[0];
    _err = err[0];
    // Closing the pipe after the input gives the child end of input, while the terminal's master
    // side stays open until wait.
    if (call.input_terminal) {
        write_all(_terminal, call.input);
    } else {
        ::close(in[0]);
        write_all(in[1], call.input);
        ::close(in[1]);
    }
}

RunningProgram::~RunningProgram()
{
    if (!_waited) {
        ::kill(_pid, SIGKILL);
        (void)wait();
    }
}

void RunningProgram::interrupt() const { ::kill(_pid, SIGINT); }

void RunningProgram::kill() const { ::kill(_pid, SIGKILL); }

ProgramResult RunningProgram::wait()
{
    ProgramResult result;
    // Both pipes are polled together so that a child filling one while this side blocks on the
    // other cannot stall.
    pollfd fds[2] = {{_out, POLLIN, 0}, {_err, POLLIN, 0}};
    std::string* into[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char buffer[65536];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                // A negative descriptor makes poll ignore this entry from now on.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    while (::waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (_terminal >= 0) {
        ::close(_terminal);
    }
    _waited = true;
    // A child ended by a signal, as after interrupt or kill, reports -1.
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

ProgramResult run_program(const ProgramCall& call) { return RunningProgram(call).wait(); }

}  // namespace zolvane::testing
