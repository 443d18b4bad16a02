/*
 * Builds a path by joining texts: the folder's native text, ending in a separator, followed by the
 * name, converted from UTF-8 on Windows or taken as it is on POSIX.
 */
#include "base/joined_name.h"

namespace zolvane::base {

NativeName native_name(std::string_view name)
{
#ifdef _WIN32
    return std::filesystem::path(std::u8string(name.begin(), name.end())).native();
#else
    return name;
#endif
}

std::filesystem::path::string_type folder_head(const std::filesystem::path& folder)
{
#ifdef _WIN32
    std::wstring text = folder.native();
    // A separator is added only where one is missing; an empty folder gets none, so the name
    // stands alone.
    if (!text.empty() && text.back() != L'\\' && text.back() != L'/') text += L'\\';
    return text;
#else
    // Appending an empty path adds a trailing separator to a folder that has a filename.
    return (folder / std::filesystem::path()).native();
#endif
}

std::filesystem::path joined_name(const std::filesystem::path& folder, std::string_view name)
{
    std::filesystem::path::string_type text = folder_head(folder);
    text += native_name(name);
    return std::filesystem::path(std::move(text));
}

}  // namespace zolvane::base
