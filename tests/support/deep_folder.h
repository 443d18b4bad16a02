#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace zolvane::testing {

// Files reached through the system's calls in the long path form, where the C
// library and mingw's std::filesystem stop at 260 characters. Windows only.

// A folder nested inside `base` until its path is longer than 300
// characters; removed, with everything in it, when the object goes.
class DeepFolder {
public:
    explicit DeepFolder(const std::filesystem::path& base);
    ~DeepFolder();
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const noexcept { return _path; }
    [[nodiscard]] std::filesystem::path operator/(const std::string& name) const;

private:
    std::filesystem::path _top;
    std::filesystem::path _path;
};

void write_by_system(const std::filesystem::path& file, std::string_view contents);
[[nodiscard]] std::string read_by_system(const std::filesystem::path& file);
// Every name in the folder as UTF-8, also those the path operator would
// misread, such as 'a:b.txt'.
[[nodiscard]] std::set<std::string> names_by_system(const std::filesystem::path& folder);
void make_folder_by_system(const std::filesystem::path& folder);

}  // namespace zolvane::testing
