#pragma once

#include <string>
#include <vector>

namespace zolvane::testing {

// This test program run again with `arguments` (UTF-8), its standard output
// on a pipe: the bytes it wrote there, or a text starting with "child:" when
// it could not be run or did not end with status 0.
[[nodiscard]] std::string output_of_this_program(const std::vector<std::string>& arguments);

}  // namespace zolvane::testing
