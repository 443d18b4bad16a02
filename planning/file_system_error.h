#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace zolvane {

// The file system refused a read. what() is the operating system's description
// followed by the path concerned, ready to be shown as it is.
class FileSystemError : public std::runtime_error {
public:
    FileSystemError(const std::string& description, const std::filesystem::path& path);
    const std::filesystem::path& path() const noexcept { return _path; }

private:
    std::filesystem::path _path;
};

}  // namespace zolvane
