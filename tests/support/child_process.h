#pragma once

#include <functional>
#include <string>

namespace zolvane::testing {

// Runs `body` in a forked child and returns the text it returned, or a text
// starting with "child:" when the child died without answering.
[[nodiscard]] std::string run_in_child(const std::function<std::string()>& body);

// The same, in a child that has first dropped to an unprivileged user when
// this process is root: permission bits do not deny root.
[[nodiscard]] std::string run_unprivileged(const std::function<std::string()>& body);

}  // namespace zolvane::testing
