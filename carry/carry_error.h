#pragma once

#include <system_error>
#include <type_traits>

namespace zolvane {

// The carrier's own failures, beside the operating system's.
enum class CarryError {
    changed_since_run = 1,  // the name no longer holds the file the run left there
    original_gone = 2,      // a copy's original is not there, or another file has its name
    original_changed = 3,   // a copy's original is there but was changed since the run
    not_a_file = 4,         // a planned source is no longer a file (a folder took its name)
};

[[nodiscard]] const std::error_category& carry_category() noexcept;
[[nodiscard]] std::error_code make_error_code(CarryError error) noexcept;

}  // namespace zolvane

template <>
struct std::is_error_code_enum<zolvane::CarryError> : std::true_type {
};
