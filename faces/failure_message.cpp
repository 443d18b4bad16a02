/*
 * Maps each planner failure code to its catalogue message in the chosen language. Where the
 * message has a placeholder, it fills in the count or the offending name. Any other code falls
 * back to the failure's own what() text.
 */
#include "faces/failure_message.h"

#include <string_view>

#include "faces/shown_text.h"

namespace zolvane::faces {

std::string failure_message(Language lang, const PlanError& failure)
{
    switch (failure.code()) {
    case PlanFailure::invalid_folder: return text(lang, "err_invalid_folder");
    case PlanFailure::invalid_output_folder: return text(lang, "err_invalid_output_folder");
    case PlanFailure::missing_new_name: return text(lang, "err_missing_new_name");
    case PlanFailure::missing_old_text: return text(lang, "err_missing_old_text");
    case PlanFailure::missing_keywords:
        return text(lang, "err_missing_keywords", {{"n", std::to_string(failure.count())}});
    case PlanFailure::missing_formats:
        return text(lang, "err_missing_formats", {{"n", std::to_string(failure.count())}});
    case PlanFailure::invalid_name: {
        // Up to a NUL (a paste can bring one), as the message has always shown it.
        const std::string_view name(failure.name().c_str());
        return text(lang, "err_invalid_name", {{"name", elided_middle(shown_text(name))}});
    }
    case PlanFailure::bad_date_format: return text(lang, "err_bad_date_format");
    case PlanFailure::bad_filter:
        // The filter error is set in double quotes, unlike the pattern error below, which is shown
        // bare.
        return text(lang, "err_bad_filter", {{"err", '"' + shown_text(failure.name()) + '"'}});
    case PlanFailure::scope_int: return text(lang, "err_scope_int");
    case PlanFailure::scope_negative: return text(lang, "err_scope_negative");
    case PlanFailure::bad_pattern: return text(lang, "err_bad_pattern", {{"err", shown_text(failure.name())}});
    case PlanFailure::pattern_too_costly:
        return text(lang, "err_pattern_too_costly", {{"name", elided_middle(shown_text(failure.name()))}});
    // unknown_mode, and any code not listed here, falls through to what(), passed through
    // shown_text.
    case PlanFailure::unknown_mode: break;
    }
    return shown_text(failure.what());
}

}  // namespace zolvane::faces
