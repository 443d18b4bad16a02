#include "window/form_text.h"

#include <string>

#include <QList>

#include "base/text.h"
#include "faces/scope_count.h"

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
    const QList<uint> code_points = text.toUcs4();
    return faces::scope_count(std::u32string(code_points.begin(), code_points.end()));
}

}  // namespace zolvane
