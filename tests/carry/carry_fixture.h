#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace zolvane::testing {

void write_file(const std::filesystem::path& file, std::string_view contents);
[[nodiscard]] std::string read_file(const std::filesystem::path& file);

// True for any entry, a dangling link included.
[[nodiscard]] bool entry_exists(const std::filesystem::path& path);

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
// Plants every kind of occupant at a target in `dir` and expects `carry` to
// refuse each with "File exists", leaving the source and the occupant alone.
void expect_refuses_taken_targets(
    const std::filesystem::path& dir,
    const std::function<std::error_code(const std::filesystem::path&, const std::filesystem::path&)>& carry);

// Adds a failure unless the entry at `at` is still exactly what plant() left.
void expect_untouched(Occupant occupant, const std::filesystem::path& at);

}  // namespace zolvane::testing
