#include "window/preview_content.h"

#include <string>

#include "base/text.h"
#include "window/catalogue.h"
#include "window/path_text.h"

namespace zolvane {

namespace {

// A big preview is given to the text area as paragraphs of this many lines
// each, the lines within one parted by LINE SEPARATOR (U+2028): the area
// shows and returns them exactly as lines of their own (its plain text has a
// line break for each), but a paragraph costs the area far more than a line
// within one, and a million paragraphs took seconds. Previews up to
// `paragraph_per_line_up_to` lines keep one paragraph per line.
constexpr std::size_t lines_per_paragraph = 100;
constexpr std::size_t paragraph_per_line_up_to = 10'000;

bool ends_paragraph(std::size_t k, std::size_t lines)
{
    return lines <= paragraph_per_line_up_to || (k + 1) % lines_per_paragraph == 0 || k + 1 == lines;
}

}  // namespace

QString preview_content(const RenamePlan& plan, const QString& lang, const std::vector<bool>& fell_back)
{
    const auto marked = [&fell_back](std::size_t k) { return k < fell_back.size() && fell_back[k]; };
    if (plan.empty()) {
        return _t(lang, "no_files");
    }
    const QString copy_tag = QLatin1Char('[') + _t(lang, "op_copy") + QLatin1String("] ");
    const QString rename_tag = QLatin1Char('[') + _t(lang, "op_rename") + QLatin1String("] ");

#if defined(_WIN32) || defined(__APPLE__)
    // Names go through name_text, which on these systems does more than
    // decode UTF-8 (UTF-16 names; composed forms).
    const QLatin1String arrow("  ->  ");
    QString text;
    // Names are mostly short; one reservation saves most regrowth on big folders.
    text.reserve(static_cast<qsizetype>(plan.size()) * 48);
    for (std::size_t k = 0; k < plan.size(); ++k) {
        const RenamePlanItem item = plan[k];
        text += item.op == Op::copy ? copy_tag : rename_tag;
        text += name_text(item.src);
        text += arrow;
        text += name_text(item.dst);
        if (marked(k)) {
            text += _t(lang, "date_from_modified");
        }
        text += ends_paragraph(k, plan.size()) ? QChar(u'\n') : QChar(QChar::LineSeparator);
    }
    return text;
#else
    // The whole text as UTF-8 first, decoded once at the end: a QString per
    // name and its appending cost more than the names themselves. A name
    // that is UTF-8 goes in as its bytes, as decoding it alone gives the
    // same; any other is decoded alone, so a byte that is not UTF-8 shows as
    // the same replacement character as before, and a byte order mark at a
    // name's start is dropped as before.
    const QByteArray copy_bytes = copy_tag.toUtf8();
    const QByteArray rename_bytes = rename_tag.toUtf8();
    const QByteArray modified_mark = _t(lang, "date_from_modified").toUtf8();
    const auto append_name = [](std::string& text, std::string_view name) {
        if (base::is_utf8(name) && !name.starts_with("\xEF\xBB\xBF")) {
            text.append(name);
        } else {
            const QByteArray shown = name_text(name).toUtf8();
            text.append(shown.constData(), static_cast<std::size_t>(shown.size()));
        }
    };
    std::string text;
    // Names are mostly short; one reservation saves most regrowth on big folders.
    text.reserve(plan.size() * 64);
    for (std::size_t k = 0; k < plan.size(); ++k) {
        const QByteArray& tag = plan.op(k) == Op::copy ? copy_bytes : rename_bytes;
        text.append(tag.constData(), static_cast<std::size_t>(tag.size()));
        append_name(text, plan.src_name(k));
        text.append("  ->  ");
        append_name(text, plan.dst_name(k));
        if (marked(k)) {
            text.append(modified_mark.constData(), static_cast<std::size_t>(modified_mark.size()));
        }
        text.append(ends_paragraph(k, plan.size()) ? "\n" : "\u2028");
    }
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
#endif
}

}  // namespace zolvane
