#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zolvane::testing {

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }
    [[nodiscard]] std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // Names are raw bytes, so a test can use names that are not UTF-8.
    void write(const std::string& name, const std::string& contents = {}) const;
    [[nodiscard]] std::string read(const std::string& name) const;
    // The names of every entry, sorted by their bytes.
    [[nodiscard]] std::vector<std::string> names() const;

private:
    std::filesystem::path path_;
};

}  // namespace zolvane::testing
