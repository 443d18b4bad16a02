#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include <QString>

namespace zolvane {

// How far a Preview, Run or Undo Run has come, as the worker last reported it.
struct WorkProgress {
    std::size_t done = 0;
    std::size_t total = 0;
    std::uint64_t bytes_done = 0;
    std::uint64_t bytes_total = 0;
    QString current;  // the name of the file in hand
};

// The line under the bar, in `lang`: files planned of found for a Preview;
// files done of all, the bytes of the copies and the file in hand for a Run.
[[nodiscard]] QString progress_line(const WorkProgress& progress, bool preview, const QString& lang);

// The bar's value out of `steps`: by bytes where there are any, which say
// more about a copy of a few large files, else by files. None while how
// much there is to do is still unknown.
[[nodiscard]] std::optional<int> progress_value(const WorkProgress& progress, bool preview, int steps);

}  // namespace zolvane
