#include "planning/file_system_error.h"

namespace zolvane {
namespace {

// UTF-8 on every platform, like the description before it; path::string()
// would give the ANSI code page on Windows.
std::string path_text(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

FileSystemError::FileSystemError(const std::string& description, const std::filesystem::path& path)
    : std::runtime_error(description + ": '" + path_text(path) + "'"), _path(path)
{
}

}  // namespace zolvane
