/*
 * Runs a callback in a forked child and carries the string it returns back over a pipe, so a
 * crash, an alarm or changed credentials stay in the child. run_in_child forks and writes, and
 * output_of_child drains the pipe and then reaps the child.
 */
#include "tests/support/child_process.h"

#include <cerrno>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zolvane::testing {

std::string run_in_child(const std::function<std::string()>& body)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        return "child: no pipe";
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        return "child: no fork";
    }
    if (pid == 0) {
        ::close(fds[0]);
        const std::string answer = body();
        std::size_t written = 0;
        while (written < answer.size()) {
            const ssize_t n = ::write(fds[1], answer.data() + written, answer.size() - written);
            // A failed write ends the child with status 1, which comes back as a "child:" text.
            if (n <= 0) {
                ::_exit(1);
            }
            written += static_cast<std::size_t>(n);
        }
        ::_exit(0);  // no test framework teardown in the child
    }
    ::close(fds[1]);
    // With the write end closed just above, read sees end of input once the child exits.
    return output_of_child(pid, fds[0]);
}

std::string output_of_child(pid_t pid, int read_end)
{
    std::string answer;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(read_end, buffer, sizeof buffer);
        if (n > 0) {
            answer.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(read_end);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A signal such as the alarm, or a non-zero exit, gives the failure text with whatever was
    // written so far.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "child: ended with status " + std::to_string(status) + " after '" + answer + "'";
    }
    return answer;
}

std::string run_unprivileged(const std::function<std::string()>& body)
{
    return run_in_child([&]() -> std::string {
        // Groups go first, then the gid, then the uid, because after setuid the process could no
        // longer change the other two.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            return "child: cannot drop to an unprivileged user";
        }
        return body();
    });
}

}  // namespace zolvane::testing
