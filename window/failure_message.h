#pragma once

#include <string_view>

#include <QString>

namespace zolvane {

// The message shown in `lang` for a failure code of the form reader or the
// planner. A text that is no known code (such as "unknown_mode") is shown as it
// is.
[[nodiscard]] QString failure_message(const QString& lang, std::string_view failure);

}  // namespace zolvane
