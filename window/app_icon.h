#pragma once

#include <QIcon>

namespace zolvane {

// The program's icon, the one the desktop entry names, in every size drawn.
[[nodiscard]] QIcon app_icon();

}  // namespace zolvane
