#include "carry/move_no_replace.h"

#include <windows.h>

#include "base/windows_path.h"
#include "base/system_call.h"
#include "carry/move_aside.h"
#include "carry/run_resolver.h"

namespace zolvane {

namespace {

std::error_code _move(const std::filesystem::path& src, const std::filesystem::path& dst)
{
    // Without MOVEFILE_REPLACE_EXISTING the call itself refuses a taken name.
    if (MoveFileExW(base::system_path(src).c_str(), base::system_path(dst).c_str(), 0)) {
        return {};
    }
    return base::last_error();
}

// Whether the folder lists `path`'s name with exactly its letters. The
// name's last letter is asked for as a wildcard, so that the answer comes
// from the folder's entries, not echoed from the question (Wine echoes it).
bool _listed_as_named(const std::filesystem::path& path)
{
    const std::wstring name = path.filename().native();
    std::wstring pattern = base::system_path(path);
    pattern.back() = L'?';
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool listed = false;
    do {
        listed = name == found.cFileName;
    } while (!listed && FindNextFileW(search, &found));
    FindClose(search);
    return listed;
}

}  // namespace

std::error_code move_no_replace(const std::filesystem::path& src, const std::filesystem::path& dst,
                                const BeforeAside& before_aside)
{
    if (!base::windows_can_hold(dst.filename().native())) {
        return {ERROR_INVALID_NAME, std::system_category()};
    }
    // Held by value: filename() gives a path of its own, gone at the end of
    // the statement.
    const std::filesystem::path::string_type from = src.filename().native();
    const std::filesystem::path::string_type to = dst.filename().native();
    if (from == to || !carry_detail::same_path(from, to)) {
        return _move(src, dst);
    }
    // A new name that differs from the old only in case: Windows renames the
    // file in one step, but some systems (Wine) report success and leave the
    // old name; there it goes by way of a hidden name.
    if (const std::error_code ec = _move(src, dst)) {
        return ec;
    }
    if (_listed_as_named(dst)) {
        return {};
    }
    return carry_detail::move_by_way_of_aside(src, dst, before_aside, _move);
}

}  // namespace zolvane
