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

// Whether the target of an item still holds what the run left there: for a
// move, that very file (its contents may have changed, unless nothing tells
// a newcomer under a reused number apart, and then its size and modification
// time must be as they were too); for a copy, exactly the file the run made.
[[nodiscard]] bool still_as_run_left(const DoneItem& done);

// Takes back what a run carried out, last item first: a moved file goes back
// to its old name with the same no-replace move, and a copy is removed, while
// still_as_run_left. Anything else stays and fails with
// CarryError::changed_since_run; an unconfirmed item that finds nothing of
// the run's is passed over, since it may never have been carried out. A
// failure names the path the file has now as `src` and the name it was to
// get back as `dst`, and never stops the other items; failures are listed in
// plan order. A stop asked for through `control` ends the work between
// items: the first `applied + failures.size() + passed_over` items counted
// from the back were dealt with, the others not touched.
[[nodiscard]] RunReport take_back_run(const std::vector<DoneItem>& done, const RunControl& control = {});

}  // namespace zolvane

template <>
struct std::is_error_code_enum<zolvane::CarryError> : std::true_type {
};
