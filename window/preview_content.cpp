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

namespace preview_detail {

DecodedText::DecodedText(std::size_t lines, const QString& copy_tag, const QString& rename_tag, const QString& mark)
    : _copy_tag(copy_tag), _rename_tag(rename_tag), _mark(mark)
{
    // Names are mostly short; one reservation saves most regrowth on big folders.
    _text.reserve(static_cast<qsizetype>(lines) * 48);
}

void DecodedText::name(RenamePlan::native_view name)
{
#ifdef _WIN32
    _text += QString::fromWCharArray(name.data(), static_cast<qsizetype>(name.size()));
#else
    _text += name_text(name);
#endif
}

void DecodedText::end_line(bool paragraph) { _text += paragraph ? QChar(u'\n') : QChar(QChar::LineSeparator); }

void DecodedText::line(const QString& line)
{
    _text += line;
    _text += QChar(u'\n');
}

Utf8Text::Utf8Text(std::size_t lines, const QString& copy_tag, const QString& rename_tag, const QString& mark)
    : _copy_tag(copy_tag.toUtf8()), _rename_tag(rename_tag.toUtf8()), _mark(mark.toUtf8())
{
    _text.reserve(lines * 64);
}

void Utf8Text::name(std::string_view name)
{
    // A name that is UTF-8 goes in as its bytes, as decoding it alone gives
    // the same; any other is decoded alone, so a byte that is not UTF-8 shows
    // as the same replacement character, and a byte order mark at a name's
    // start is dropped, as in a name decoded by itself.
    if (base::is_utf8(name) && !name.starts_with("\xEF\xBB\xBF")) {
        _text.append(name);
    } else {
        _append(name_text(name).toUtf8());
    }
}

void Utf8Text::end_line(bool paragraph) { _text.append(paragraph ? "\n" : "\u2028"); }

void Utf8Text::line(const QString& line)
{
    _append(line.toUtf8());
    _text.append("\n");
}

QString Utf8Text::take() { return QString::fromUtf8(_text.data(), static_cast<qsizetype>(_text.size())); }

void Utf8Text::_append(const QByteArray& bytes)
{
    _text.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace preview_detail

template <typename Text>
QString preview_content_as(const RenamePlan& plan, const QString& lang, const std::vector<bool>& fell_back)
{
    const std::size_t unchanged = plan.unchanged();
    if (plan.empty() && unchanged == 0) {
        return _t(lang, "no_files");
    }
    Text text(plan.size(), QLatin1Char('[') + _t(lang, "op_copy") + QLatin1String("] "),
              QLatin1Char('[') + _t(lang, "op_rename") + QLatin1String("] "), _t(lang, "date_from_modified"));
    for (std::size_t k = 0; k < plan.size(); ++k) {
        text.tag(plan.op(k) == Op::copy);
        text.name(plan.src_name(k));
        text.arrow();
        text.name(plan.dst_name(k));
        if (k < fell_back.size() && fell_back[k]) {
            text.mark();
        }
        text.end_line(ends_paragraph(k, plan.size()));
    }
    if (unchanged != 0) {
        text.line(_t(lang, "unchanged_count", {{"n", QString::number(unchanged)}}));
    }
    return text.take();
}

template QString preview_content_as<preview_detail::DecodedText>(const RenamePlan&, const QString&,
                                                                 const std::vector<bool>&);
#if !defined(_WIN32)
template QString preview_content_as<preview_detail::Utf8Text>(const RenamePlan&, const QString&,
                                                              const std::vector<bool>&);
#endif

QString preview_content(const RenamePlan& plan, const QString& lang, const std::vector<bool>& fell_back)
{
    return preview_content_as<preview_detail::SystemText>(plan, lang, fell_back);
}

}  // namespace zolvane
