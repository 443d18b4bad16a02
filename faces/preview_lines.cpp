/*
 * Renders a rename plan's preview as one UTF-8 string. Utf8Lines is the text sink that
 * write_preview drives item by item, and preview_text returns what it gathered, or the `no_files`
 * text when write_preview writes nothing.
 */
#include "faces/preview_lines.h"

#include "faces/shown_text.h"

namespace zolvane::faces {

namespace {

class Utf8Lines {
public:
    // Reserves 64 bytes per item up front as a size hint only; longer lines still grow the string.
    Utf8Lines(std::size_t lines, PreviewWords words) : _words(std::move(words)) { _text.reserve(lines * 64); }
    void tag(bool copy) { _text += copy ? _words.copy_tag : _words.rename_tag; }
    void name(RenamePlan::native_view name) { _text += shown_name(name); }
    void arrow() { _text += preview_arrow; }
    void mark() { _text += _words.mark; }
    // The item index and count go unused, so every line, the last one included, ends in a newline.
    void end_line(std::size_t, std::size_t) { _text += '\n'; }
    void line(std::string_view utf8)
    {
        _text += utf8;
        _text += '\n';
    }
    [[nodiscard]] std::string take() { return std::move(_text); }

private:
    PreviewWords _words;
    std::string _text;
};

}  // namespace

PreviewWords preview_words(Language lang)
{
    return {'[' + text(lang, "op_copy") + "] ", '[' + text(lang, "op_rename") + "] ", text(lang, "date_from_modified")};
}

std::string preview_text(const RenamePlan& plan, Language lang, const std::vector<bool>& fell_back)
{
    Utf8Lines lines(plan.size(), preview_words(lang));
    if (!write_preview(lines, plan, lang, fell_back)) {
        return text(lang, "no_files");
    }
    return lines.take();
}

}  // namespace zolvane::faces
