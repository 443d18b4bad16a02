/*
 * Runs this test binary again through /proc/self/exe with the given arguments, its standard output
 * going into a pipe. output_of_child then reads that pipe and gets the child's result.
 */
#include "tests/terminal/program_output.h"

#include <unistd.h>

#include "tests/support/child_process.h"

namespace zolvane::testing {

std::string output_of_this_program(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    std::string self = "/proc/self/exe";
    argv.push_back(self.data());
    // execv takes non-const char pointers, so the pointers point into these copies, which live
    // until execv is called.
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe(fds) != 0) return "child: no pipe";
    const pid_t pid = ::fork();
    if (pid < 0) return "child: no fork";
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    return output_of_child(pid, fds[0]);
}

}  // namespace zolvane::testing
