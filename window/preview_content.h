#pragma once

#include <vector>

#include <QString>

#include "base/plan_item.h"

namespace zolvane {

// The whole content of the preview area for `plan` in `lang`: one line
// "[TAG] source  ->  target" per item with names only, or the `no_files` text
// for an empty plan. A line whose item is marked in `fell_back` (a plan named
// by dates, whose date for it is only the date modified) says so at its end.
[[nodiscard]] QString preview_content(const RenamePlan& plan, const QString& lang,
                                      const std::vector<bool>& fell_back = {});

}  // namespace zolvane
