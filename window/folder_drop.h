#pragma once

#include <functional>
#include <optional>

#include <QString>

class QLineEdit;
class QMimeData;

namespace zolvane {

// The folder that a drop gives, written as the folder chooser writes it: a
// dropped folder itself, a dropped file the folder it lies in. Nothing for
// anything else: text, more than one entry, an address that is not a local
// file, a path that is not there.
[[nodiscard]] std::optional<QString> dropped_folder(const QMimeData* data);

// Lets `entry` take the folders dropped onto it, handing each to `take`, and
// refuse every other drop, text included.
void accept_folder_drops(QLineEdit* entry, std::function<void(const QString&)> take);

}  // namespace zolvane
