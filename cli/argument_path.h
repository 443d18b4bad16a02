#pragma once

#include <filesystem>
#include <string>

namespace zolvane::cli {

// A folder given as a UTF-8 argument, as the system names files: the bytes
// themselves where names are bytes, UTF-16 on Windows.
[[nodiscard]] inline std::filesystem::path argument_path(const std::string& utf8)
{
#ifdef _WIN32
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
#else
    return std::filesystem::path(utf8);
#endif
}

}  // namespace zolvane::cli
