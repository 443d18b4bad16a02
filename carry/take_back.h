#pragma once

#include <span>
#include <system_error>
#include <vector>

#include "carry/carry_error.h"
#include "carry/carry_out.h"

namespace zolvane {

// Whether the target of an item still holds what the run left there: for a
// move, that very file (its contents may have changed, unless nothing tells
// a newcomer under a reused number apart, and then its size and modification
// time must be as they were too); for a copy, exactly the file the run made,
// not written to since.
[[nodiscard]] bool still_as_run_left(const RenamePlan& plan, const DoneItem& done);

// Takes back what a run of `plan` carried out, `done` naming its items by
// their place in the plan, last item first: a moved file goes back
// to its old name with the same no-replace move, while still_as_run_left. A
// copy is removed only while still_as_run_left, its original is still under
// its name, the same file and unchanged, and the two hold the same bytes,
// read now; else it stays and fails: CarryError::original_gone when the
// original is not there (the copy may be the only one left),
// CarryError::original_changed when it was changed, and
// CarryError::changed_since_run otherwise. An unconfirmed copy found at its
// target is judged by its bytes alone beside its original's. An unconfirmed
// rename that finds nothing of the run's, and an item found back already
// (its target gone, its source as the run left it), are passed over. A
// failure names the path the file has now as `src` and the name it was to
// get back as `dst`, and never stops the other items; failures are listed
// in plan order.
//
// When a folder of the run is not there (a disk not plugged in), or is not
// the one the run met (`folders`, per folder of the plan, as the run found
// it: an empty folder left where a disk was mounted), nothing is touched and
// `missing_folder` names it. Without `folders`, only presence is checked. A
// stop asked for through `control` ends the work between items and between
// the chunks of a comparison: the first `applied + failures.size() +
// passed_over` items counted from the back were dealt with, the others not
// touched. The bytes compared count in the progress as a run's copies do.
// The recorder in `control`, when given, hears of every item back or passed
// over, and when the undo was not stopped, that it went through.
[[nodiscard]] RunReport take_back_run(const RenamePlan& plan, const std::vector<DoneItem>& done,
                                      std::span<const FolderIdentity> folders, const RunControl& control = {});
[[nodiscard]] RunReport take_back_run(const RenamePlan& plan, const std::vector<DoneItem>& done,
                                      const RunControl& control = {});

}  // namespace zolvane
