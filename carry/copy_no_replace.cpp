/*
 * Sends each copy entry point to the one platform copy. They differ only in whether the finished
 * copy's identity is wanted and whether a watch hears between chunks.
 */
#include "carry/copy_no_replace.h"

#include "carry/copy_no_replace_platform.h"

namespace zolvane {

std::error_code copy_no_replace(const std::filesystem::path& src, const std::filesystem::path& dst)
{
    // With null for both, no identity is taken and nothing watches.
    return carry_detail::platform_copy_no_replace(src, dst, nullptr, nullptr);
}

std::error_code copy_no_replace(const std::filesystem::path& src, const std::filesystem::path& dst, FileIdentity& made)
{
    return carry_detail::platform_copy_no_replace(src, dst, &made, nullptr);
}

std::error_code carry_detail::copy_watched(const std::filesystem::path& src, const std::filesystem::path& dst,
                                           FileIdentity& made, ChunkWatch& watch)
{
    return platform_copy_no_replace(src, dst, &made, &watch);
}

}  // namespace zolvane
