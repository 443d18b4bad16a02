/*
 * Undoes a recorded run, newest item first. Each item's target is identified afresh and compared
 * with what the run recorded making there; only then is a rename moved back without replacing
 * anything, or a copy removed. An unconfirmed item whose target is missing or different is passed
 * over quietly, while a confirmed one is reported as a failure. CarryError values get their own
 * error category.
 */
#include "window/carry/take_back.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>

#include "planning/error_text.h"
#include "window/carry/run_watch.h"

#ifdef _WIN32
#include <windows.h>

#include "planning/windows_path.h"
#else
#include <cerrno>

#include <unistd.h>
#endif

namespace zolvane {

namespace {

namespace fs = std::filesystem;

class CarryCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "zolvane.carry"; }
    std::string message(int value) const override
    {
        switch (static_cast<CarryError>(value)) {
        case CarryError::changed_since_run: return "changed since the run; kept";
        }
        return "unknown carrier error";
    }
};

std::error_code _remove_file(const fs::path& path)
{
#ifdef _WIN32
    // A copy carries its source's read-only attribute, which DeleteFileW
    // refuses; the attribute comes back if the file stays after all.
    const std::wstring long_path = planning::system_path(path);
    const DWORD attributes = GetFileAttributesW(long_path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return {static_cast<int>(GetLastError()), std::system_category()};
    }
    const bool read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (read_only && !SetFileAttributesW(long_path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY})) {
        return {static_cast<int>(GetLastError()), std::system_category()};
    }
    if (DeleteFileW(long_path.c_str())) {
        return {};
    }
    const std::error_code ec{static_cast<int>(GetLastError()), std::system_category()};
    if (read_only) {
        SetFileAttributesW(long_path.c_str(), attributes);
    }
    return ec;
#else
    return ::unlink(path.c_str()) == 0 ? std::error_code{} : std::error_code{errno, std::generic_category()};
#endif
}

// A rename's target must be the file the run moved, and either proven so by surely_same_file or
// unchanged in size and modification time; a copy must be unchanged; any other op never holds.
bool _holds(const DoneItem& done, const FileIdentity& now)
{
    if (done.item.op == "rename") {
        return same_file(now, done.made) && (surely_same_file(now, done.made) || unchanged_file(now, done.made));
    }
    return done.item.op == "copy" && unchanged_file(now, done.made);
}

// Between the look and the move or removal lies a moment in which someone
// could still swap the entry; no portable call removes or renames a name only
// while it holds a given file. Nothing means: nothing of the run's to take back.
std::optional<std::error_code> _take_back(const DoneItem& done)
{
    const RenamePlanItem& item = done.item;
    if (item.op != "rename" && item.op != "copy") {
        return std::make_error_code(std::errc::invalid_argument);
    }
    FileIdentity now;
    // A missing target of an unconfirmed item means the run may never have made it, so there is
    // nothing to take back.
    if (const std::error_code ec = identify(item.dst, now)) {
        return done.unconfirmed ? std::nullopt : std::optional(ec);
    }
    if (!_holds(done, now)) {
        return done.unconfirmed ? std::nullopt : std::optional(make_error_code(CarryError::changed_since_run));
    }
    // A rename goes back to its source name without replacing whatever has that name now; a copy
    // is removed.
    return item.op == "rename" ? move_no_replace(item.dst, item.src) : _remove_file(item.dst);
}

}  // namespace

// True only when the target can be identified and still holds what the run left.
bool still_as_run_left(const DoneItem& done)
{
    FileIdentity now;
    return !identify(done.item.dst, now) && _holds(done, now);
}

const std::error_category& carry_category() noexcept
{
    // A single function-local instance, so that error codes made by make_error_code compare equal
    // by category.
    static const CarryCategory category;
    return category;
}

std::error_code make_error_code(CarryError error) noexcept { return {static_cast<int>(error), carry_category()}; }

RunReport take_back_run(const std::vector<DoneItem>& done, const RunControl& control)
{
    RunReport report;
    carry_detail::RunWatch watch(control, done.size());
    // Newest first, so a name that an earlier item freed and a later one took is given back before
    // the earlier item moves back into it.
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        watch.begin(it->item);
        if (watch.stop_requested()) {
            report.stopped = true;
            break;
        }
        std::optional<std::error_code> outcome;
        // Running out of memory fails only this item; the loop goes on.
        try {
            outcome = _take_back(*it);
        } catch (const std::bad_alloc&) {
            outcome = std::make_error_code(std::errc::not_enough_memory);
        }
        // Nothing comes back only for an unconfirmed item whose target is gone or changed.
        if (!outcome) {
            ++report.passed_over;
        } else if (const std::error_code ec = *outcome) {
            report.failures.push_back({it->item.dst, it->item.src, error_text(ec), ec});
        } else {
            ++report.applied;
        }
        watch.end();
    }
    watch.finish();
    // Listed in plan order, as the run's own failures and its preview are.
    std::reverse(report.failures.begin(), report.failures.end());
    return report;
}

}  // namespace zolvane
