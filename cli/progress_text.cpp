/*
 * Formats the progress line of a run or an undo from a RunProgress. progress_control binds that
 * line to a terminal ProgressLine through a RunControl, which also carries the session's stop
 * token.
 */
#include "cli/progress_text.h"

#include <array>
#include <cstdio>

#include "faces/shown_text.h"

namespace zolvane::cli {

namespace {

// In steps of 1000 with one decimal, as the Linux file managers count.
std::string size_text(std::uint64_t bytes)
{
    // Below 1000 bytes, the exact count is shown with no decimals. For example, 1234567 bytes
    // become 1234.567, then 1.234567 after one more division, which prints as "1.2 MB".
    if (bytes < 1000) {
        return std::to_string(bytes) + " B";
    }
    constexpr std::array<const char*, 5> units{"kB", "MB", "GB", "TB", "PB"};
    double value = static_cast<double>(bytes) / 1000.0;
    std::size_t unit = 0;
    // PB is the last unit, so a larger value stays in PB and shows more digits.
    while (value >= 1000.0 && unit + 1 < units.size()) {
        value /= 1000.0;
        ++unit;
    }
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.1f %s", value, units[unit]);
    return text.data();
}

}  // namespace

std::string progress_text(const RunProgress& progress, faces::Language lang)
{
    std::string line =
        faces::text(lang, "progress_run",
                    {{"n", std::to_string(progress.items_done)}, {"total", std::to_string(progress.items_total)}});
    // When bytes_total is 0, the bytes part is left out instead of showing "0 B" of "0 B".
    if (progress.bytes_total > 0) {
        line +=
            "  " + faces::text(lang, "progress_bytes",
                               {{"done", size_text(progress.bytes_done)}, {"total", size_text(progress.bytes_total)}});
    }
    if (progress.current != nullptr) {
        line += "  " + faces::shown_name(progress.current->src);
    }
    return line;
}

RunControl progress_control(const Session& session, terminal::ProgressLine& line)
{
    // The lambda holds line and session by reference, so both must outlive the returned control
    // and the run it drives.
    return {session.stop, [&line, &session](const RunProgress& p) { line.show(progress_text(p, session.lang)); }};
}

}  // namespace zolvane::cli
