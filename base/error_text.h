#pragma once

#include <string>
#include <system_error>

namespace zolvane {

// The operating system's own description of a failure, as UTF-8 without a
// trailing line break, in the user's language where the system has one.
// On Windows std::error_code::message() gives the ANSI code page (GBK on a
// Chinese system) and a CR LF; this asks FormatMessageW and converts.
[[nodiscard]] std::string error_text(const std::error_code& ec);

// Whether a failure says that the entry, or a folder on its way, is not
// there: on Windows also a drive or network share that is not there, and a
// name the system cannot resolve.
[[nodiscard]] bool means_absent(const std::error_code& ec);

}  // namespace zolvane
