#pragma once

#include <QString>

#include "base/plan_item.h"

namespace zolvane {

// The whole content of the preview area for `plan` in `lang`: one line
// "[TAG] source  ->  target" per item with names only, or the `no_files` text
// for an empty plan.
[[nodiscard]] QString preview_content(const RenamePlan& plan, const QString& lang);

}  // namespace zolvane
