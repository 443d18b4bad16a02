#pragma once

namespace zolvane::cli {

// What the program tells a script by its exit status.
enum class ExitCode : int {
    done = 0,           // everything done, or the plan made
    nothing_done = 1,   // bad settings, a question answered no, or every item failed
    partial = 2,        // some items failed, or the work stopped part-way
    usage = 64,         // an option unknown or without its value; a question nobody can answer
    interrupted = 130,  // Ctrl-C, honoured at the next safe point
};

}  // namespace zolvane::cli
