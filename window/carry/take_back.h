#pragma once

#include <system_error>
#include <vector>

#include "window/carry/carry_out.h"

namespace zolvane {

// The carrier's own failures, beside the operating system's.
enum class CarryError {
    changed_since_run = 1,  // the name no longer holds the file the run left there
};

[[nodiscard]] const std::error_category& carry_category() noexcept;
[[nodiscard]] std::error_code make_error_code(CarryError error) noexcept;

// Takes back what a run carried out, last item first: a moved file goes back
// to its old name with the same no-replace move, while the target name still
// holds that very file (its contents may have changed); a copy is removed
// while it is still exactly the file the run made. Anything else stays and
// fails with CarryError::changed_since_run. A failure names the path the file
// has now as `src` and the name it was to get back as `dst`, and never stops
// the other items; failures are listed in plan order. A stop asked for
// through `control` ends the work between items: the first
// `applied + failures.size()` items counted from the back were dealt with,
// the others not touched.
[[nodiscard]] RunReport take_back_run(const std::vector<DoneItem>& done, const RunControl& control = {});

}  // namespace zolvane

template <>
struct std::is_error_code_enum<zolvane::CarryError> : std::true_type {
};
