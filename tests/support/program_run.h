#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace zolvane::testing {

// One start of a built program, as a script or a terminal starts it.
struct ProgramCall {
    std::vector<std::string> arguments;  // the program's path first
    // Set (or, without a value, unset) in its environment over this process's own.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    std::string input;  // all of standard input
    // Standard input is a terminal (a pseudo-terminal), `input` typed into it.
    bool input_terminal = false;
};

struct ProgramResult {
    int code = -1;  // the exit status; -1 when it did not exit of itself
    std::string out;
    std::string err;
};

// A program started in a child; its output is collected until it ends.
class RunningProgram {
public:
    explicit RunningProgram(const ProgramCall& call);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Ctrl-C, as a terminal sends it.
    void interrupt() const;
    // Ends it at once, as a power cut or `kill -9` would, with no chance to tidy up.
    void kill() const;
    // Waits for the end, reading both outputs meanwhile.
    [[nodiscard]] ProgramResult wait();

private:
    pid_t _pid = -1;
    int _out = -1;
    int _err = -1;
    int _terminal = -1;  // the pseudo-terminal's master side, held open until the end
    bool _waited = false;
};

[[nodiscard]] ProgramResult run_program(const ProgramCall& call);

}  // namespace zolvane::testing
