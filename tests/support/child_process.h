#pragma once

#include <functional>
#include <string>

#include <sys/types.h>

namespace zolvane::testing {

// Runs `body` in a forked child and returns the text it returned, or a text
// starting with "child:" when the child died without answering.
[[nodiscard]] std::string run_in_child(const std::function<std::string()>& body);

// Reads everything child `pid` writes into `read_end` (which it closes),
// then waits for the child: what it wrote, or a text starting with "child:"
// when it did not end with status 0.
[[nodiscard]] std::string output_of_child(pid_t pid, int read_end);

// The same, in a child that has first dropped to an unprivileged user when
// this process is root: permission bits do not deny root.
[[nodiscard]] std::string run_unprivileged(const std::function<std::string()>& body);

}  // namespace zolvane::testing
