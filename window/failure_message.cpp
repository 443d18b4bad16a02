#include "window/failure_message.h"

#include <string_view>

#include "window/catalogue.h"
#include "window/path_text.h"

namespace zolvane {

QString failure_message(const QString& lang, const PlanError& failure)
{
    switch (failure.code()) {
    case PlanFailure::invalid_folder: return _t(lang, "err_invalid_folder");
    case PlanFailure::invalid_output_folder: return _t(lang, "err_invalid_output_folder");
    case PlanFailure::missing_new_name: return _t(lang, "err_missing_new_name");
    case PlanFailure::missing_old_text: return _t(lang, "err_missing_old_text");
    case PlanFailure::missing_keywords:
        return _t(lang, "err_missing_keywords", {{"n", QString::number(failure.count())}});
    case PlanFailure::missing_formats:
        return _t(lang, "err_missing_formats", {{"n", QString::number(failure.count())}});
    case PlanFailure::invalid_name: {
        // Up to a NUL (a paste can bring one), as the message has always shown it.
        const std::string_view name(failure.name().c_str());
        return _t(lang, "err_invalid_name", {{"name", elided_middle(utf8_text(name))}});
    }
    case PlanFailure::bad_date_format: return _t(lang, "err_bad_date_format");
    case PlanFailure::bad_filter:
        return _t(lang, "err_bad_filter", {{"err", QLatin1Char('"') + utf8_text(failure.name()) + QLatin1Char('"')}});
    case PlanFailure::scope_int: return _t(lang, "err_scope_int");
    case PlanFailure::scope_negative: return _t(lang, "err_scope_negative");
    case PlanFailure::bad_pattern: return _t(lang, "err_bad_pattern", {{"err", utf8_text(failure.name())}});
    case PlanFailure::pattern_too_costly:
        return _t(lang, "err_pattern_too_costly", {{"name", elided_middle(utf8_text(failure.name()))}});
    case PlanFailure::unknown_mode: break;
    }
    return utf8_text(failure.what());
}

}  // namespace zolvane
