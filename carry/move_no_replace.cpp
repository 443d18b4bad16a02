/*
 * Gives the plain move_no_replace, which tells no one of a step aside, and the case-only move in
 * two no-replace steps by way of a fresh hidden name beside dst.
 */
#include "carry/move_no_replace.h"

#include "carry/move_aside.h"
#include "carry/temporary_name.h"

namespace zolvane {

std::error_code move_no_replace(const std::filesystem::path& src, const std::filesystem::path& dst)
{
    return move_no_replace(src, dst, BeforeAside());
}

namespace carry_detail {

std::error_code move_by_way_of_aside(const std::filesystem::path& src, const std::filesystem::path& dst,
                                     const BeforeAside& before_aside, PlainMove move)
{
    const std::filesystem::path aside = dst.parent_path() / temporary_name();
    if (before_aside && !before_aside(aside)) {
        return std::make_error_code(std::errc::operation_canceled);
    }
    if (const std::error_code away = move(src, aside)) {
        return away;
    }
    // On failure the file goes back to src, and it stays hidden only if that move fails too.
    const std::error_code back = move(aside, dst);
    if (back) {
        (void)move(aside, src);
    }
    return back;
}

}  // namespace carry_detail

}  // namespace zolvane
