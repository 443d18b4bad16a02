#include "window/failure_message.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "window/catalogue.h"
#include "window/path_text.h"

namespace zolvane {

namespace {

// The count behind the first colon, or 0 when that is no whole number.
QString count_after_colon(std::string_view failure)
{
    const std::string_view rest = failure.substr(failure.find(':') + 1);
    std::uint64_t n = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
    if (error != std::errc{} || end != rest.data() + rest.size()) {
        n = 0;
    }
    return QString::number(n);
}

struct ExactCode {
    std::string_view code;
    std::string_view key;
};

constexpr std::array<ExactCode, 7> exact_codes{{
    {"invalid_folder", "err_invalid_folder"},
    {"invalid_output_folder", "err_invalid_output_folder"},
    {"missing_new_name", "err_missing_new_name"},
    {"missing_old_text", "err_missing_old_text"},
    {"bad_date_format", "err_bad_date_format"},
    {"scope_int", "err_scope_int"},
    {"scope_negative", "err_scope_negative"},
}};

}  // namespace

QString failure_message(const QString& lang, std::string_view failure)
{
    if (failure.starts_with("missing_keywords:")) {
        return _t(lang, "err_missing_keywords", {{"n", count_after_colon(failure)}});
    }
    if (failure.starts_with("missing_formats:")) {
        return _t(lang, "err_missing_formats", {{"n", count_after_colon(failure)}});
    }
    if (failure.starts_with("invalid_name:")) {
        const std::string_view name = failure.substr(failure.find(':') + 1);
        return _t(lang, "err_invalid_name", {{"name", elided_middle(utf8_text(name))}});
    }
    for (const ExactCode& exact : exact_codes) {
        if (failure == exact.code) {
            return _t(lang, exact.key);
        }
    }
    return utf8_text(failure);
}

}  // namespace zolvane
