#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace zolvane::testing {

// A folder made with mkdtemp, removed with everything in it on destruction,
// even where a test took away its own write permission.
class TempFolder {
public:
    explicit TempFolder(const std::filesystem::path& base = std::filesystem::temp_directory_path());
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    [[nodiscard]] const std::filesystem::path& path() const { return _path; }
    [[nodiscard]] std::filesystem::path operator/(const std::filesystem::path& name) const {
        return _path / name;
    }

private:
    std::filesystem::path _path;
};

void write_file(const std::filesystem::path& file, std::string_view contents);
[[nodiscard]] std::string read_file(const std::filesystem::path& file);

// True for any entry, a dangling link included.
[[nodiscard]] bool entry_exists(const std::filesystem::path& path);

// Runs `body` in a forked child and returns the text it returned, or a text
// starting with "child:" when the child died without answering.
[[nodiscard]] std::string run_in_child(const std::function<std::string()>& body);

// What a test plants at a target before the carrier gets there.
enum class Occupant { file, folder, dangling_link, link_to_file };

struct OccupantCase {
    Occupant occupant;
    const char* label;
};

inline constexpr OccupantCase occupant_cases[] = {
    {Occupant::file, "file"},
    {Occupant::folder, "folder"},
    {Occupant::dangling_link, "dangling link"},
    {Occupant::link_to_file, "link to a file"},
};

void plant(Occupant occupant, const std::filesystem::path& at);
// Adds a failure unless the entry at `at` is still exactly what plant() left.
void expect_untouched(Occupant occupant, const std::filesystem::path& at);

}  // namespace zolvane::testing
