#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "planning/name_rule.h"
#include "planning/plan_control.h"
#include "base/plan_item.h"

namespace zolvane {

// Bad settings. what() is exactly the failure code, e.g. "invalid_folder" or
// "missing_keywords:2".
class PlanError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file system refused a read. what() is the operating system's description
// followed by the path concerned, ready to be shown as it is.
class FileSystemError : public std::runtime_error {
public:
    FileSystemError(const std::string& description, const std::filesystem::path& path);
    const std::filesystem::path& path() const noexcept { return _path; }

private:
    std::filesystem::path _path;
};

// Computes the complete plan for one folder without touching the disk.
// Texts are UTF-8; bytes that are not valid UTF-8 are kept as they are.
// Throws PlanError for bad settings and FileSystemError for a read that fails
// for another reason than the entry's absence, and PlanStopped when a stop
// asked for through `control` ends it.
[[nodiscard]] RenamePlan build_rename_plan(const std::filesystem::path& folder, std::string_view mode,
                                           std::string_view new_name, std::string_view replace_old, bool case_sensitive,
                                           std::string_view scope, std::optional<std::int64_t> scope_chars,
                                           const std::optional<std::filesystem::path>& output_folder,
                                           std::string_view new_format, NameRule rule = platform_name_rule(),
                                           const PlanControl& control = {});

}  // namespace zolvane
