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

DecodedText::DecodedText(std::size_t lines, const faces::PreviewWords& words)
    : _copy_tag(utf8_text(words.copy_tag)), _rename_tag(utf8_text(words.rename_tag)),
      _arrow(utf8_text(faces::preview_arrow)), _mark(utf8_text(words.mark))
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

void DecodedText::end_line(std::size_t item, std::size_t items)
{
    _text += ends_paragraph(item, items) ? QChar(u'\n') : QChar(QChar::LineSeparator);
}

void DecodedText::line(std::string_view line)
{
    _text += utf8_text(line);
    _text += QChar(u'\n');
}

Utf8Text::Utf8Text(std::size_t lines, faces::PreviewWords words) : _words(std::move(words))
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

void Utf8Text::end_line(std::size_t item, std::size_t items)
{
    _text.append(ends_paragraph(item, items) ? "\n" : "\u2028");
}

void Utf8Text::line(std::string_view line)
{
    _text.append(line);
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
    const faces::Language language = language_of(lang);
    Text text(plan.size(), faces::preview_words(language));
    if (!faces::write_preview(text, plan, language, fell_back)) {
        return _t(lang, "no_files");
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
