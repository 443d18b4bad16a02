#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zolvane {

// Why settings were refused. The planner refuses all but scope_int and
// scope_negative; the window's form reader refuses a scope count it cannot
// read.
enum class PlanFailure {
    invalid_folder,
    invalid_output_folder,
    missing_new_name,
    missing_old_text,
    missing_keywords,  // with the count of files left without a keyword
    missing_formats,   // with the count of files left without a format
    invalid_name,      // with the computed name that cannot be a file's name
    bad_date_format,
    unknown_mode,
    bad_filter,  // with the pattern that is not one, as written
    scope_int,
    scope_negative,
    bad_pattern,         // with PCRE2's message and the offset, or the new name's bad group
    pattern_too_costly,  // with the name of the file the match limit stopped on
};

// The code's text, as what() begins with it: "missing_keywords" for
// PlanFailure::missing_keywords.
[[nodiscard]] std::string_view failure_code_text(PlanFailure code) noexcept;

// Bad settings. what() is exactly the failure code, e.g. "invalid_folder" or
// "missing_keywords:2", followed for missing_keywords and missing_formats by
// the count, for invalid_name by the name and for bad_filter by the pattern,
// behind a colon.
class PlanError : public std::runtime_error {
public:
    explicit PlanError(PlanFailure code);
    // missing_keywords, missing_formats.
    PlanError(PlanFailure code, std::size_t count);
    // invalid_name, pattern_too_costly; the name as UTF-8 bytes. bad_filter:
    // the filter's pattern. bad_pattern: the reason.
    PlanError(PlanFailure code, std::string name);

    [[nodiscard]] PlanFailure code() const noexcept { return _code; }
    // 0 where the code has no count.
    [[nodiscard]] std::size_t count() const noexcept { return _count; }
    // Empty where the code has no name or pattern.
    [[nodiscard]] const std::string& name() const noexcept { return _name; }

private:
    PlanFailure _code;
    std::size_t _count = 0;
    std::string _name;
};

}  // namespace zolvane
