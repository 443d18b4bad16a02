#include "window/form_text.h"

#include <limits>

#include <QChar>
#include <QList>

#include "planning/plan_error.h"
#include "base/text.h"

namespace zolvane {

QString trimmed_text(const QString& text)
{
    // Every white-space character lies in the Basic Multilingual Plane, so
    // scanning UTF-16 units never cuts a surrogate pair.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && base::is_white_space(text[begin].unicode())) {
        ++begin;
    }
    while (end > begin && base::is_white_space(text[end - 1].unicode())) {
        --end;
    }
    return text.sliced(begin, end - begin);
}

std::optional<std::int64_t> parse_scope_count(const QString& text)
{
    const QString trimmed = trimmed_text(text);
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    const QList<uint> code_points = trimmed.toUcs4();
    qsizetype i = 0;
    bool negative = false;
    if (code_points[0] == '+' || code_points[0] == '-') {
        negative = code_points[0] == '-';
        ++i;
    }

    constexpr std::uint64_t limit = std::numeric_limits<std::int64_t>::max();
    std::uint64_t value = 0;
    bool previous_was_digit = false;
    bool any_digit = false;
    for (; i < code_points.size(); ++i) {
        const char32_t c = code_points[i];
        if (c == '_' && previous_was_digit) {
            previous_was_digit = false;
            continue;
        }
        // General category Nd only: '²' has a digit value but is no decimal digit.
        if (!QChar::isDigit(c)) {
            throw PlanError(PlanFailure::scope_int);
        }
        const auto digit = static_cast<std::uint64_t>(QChar::digitValue(c));
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
        previous_was_digit = true;
        any_digit = true;
    }
    // A trailing underscore, or a sign with nothing behind it.
    if (!any_digit || !previous_was_digit) {
        throw PlanError(PlanFailure::scope_int);
    }
    if (negative && value != 0) {
        throw PlanError(PlanFailure::scope_negative);
    }
    return static_cast<std::int64_t>(value);
}

}  // namespace zolvane
