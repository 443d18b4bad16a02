/*
 * Turns each PlanFailure into its fixed text and builds PlanError messages from it: the code's
 * text alone, or that text, a colon and the given count or name, with the count or name also kept
 * for the getters.
 */
#include "planning/plan_error.h"

#include <utility>

namespace zolvane {

std::string_view failure_code_text(PlanFailure code) noexcept
{
    switch (code) {
    case PlanFailure::invalid_folder: return "invalid_folder";
    case PlanFailure::invalid_output_folder: return "invalid_output_folder";
    case PlanFailure::missing_new_name: return "missing_new_name";
    case PlanFailure::missing_old_text: return "missing_old_text";
    case PlanFailure::missing_keywords: return "missing_keywords";
    case PlanFailure::missing_formats: return "missing_formats";
    case PlanFailure::invalid_name: return "invalid_name";
    case PlanFailure::bad_date_format: return "bad_date_format";
    case PlanFailure::unknown_mode: return "unknown_mode";
    case PlanFailure::bad_filter: return "bad_filter";
    case PlanFailure::scope_int: return "scope_int";
    case PlanFailure::scope_negative: return "scope_negative";
    case PlanFailure::bad_pattern: return "bad_pattern";
    case PlanFailure::pattern_too_costly: return "pattern_too_costly";
    }
    // Reached only by a value that names no enumerator, as an integer cast to PlanFailure can be.
    return "unknown_failure";
}

PlanError::PlanError(PlanFailure code) : std::runtime_error(std::string(failure_code_text(code))), _code(code) {}

PlanError::PlanError(PlanFailure code, std::size_t count)
    : std::runtime_error(std::string(failure_code_text(code)) + ":" + std::to_string(count)), _code(code), _count(count)
{
}

// The base class is built before the members, so the message reads `name` before it is moved into
// _name.
PlanError::PlanError(PlanFailure code, std::string name)
    : std::runtime_error(std::string(failure_code_text(code)) + ":" + name), _code(code), _name(std::move(name))
{
}

}  // namespace zolvane
