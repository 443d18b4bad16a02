#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <QByteArray>
#include <QString>

#include "base/plan_item.h"
#include "faces/preview_lines.h"

namespace zolvane {

// The whole content of the preview area for `plan` in `lang`: one line
// "[TAG] source  ->  target" per item with names only, then a line of how
// many files keep their names where some do; or the `no_files` text for a
// plan with no file in it. A line whose item is marked in `fell_back` (a plan named
// by dates, whose date for it is only the date modified) says so at its end.
[[nodiscard]] QString preview_content(const RenamePlan& plan, const QString& lang,
                                      const std::vector<bool>& fell_back = {});

namespace preview_detail {

// The preview's text while it is built, names decoded one by one: what
// Windows (UTF-16 names) and macOS (composed forms) need of name_text.
class DecodedText {
public:
    DecodedText(std::size_t lines, const faces::PreviewWords& words);
    void tag(bool copy) { _text += copy ? _copy_tag : _rename_tag; }
    void name(RenamePlan::native_view name);
    void arrow() { _text += _arrow; }
    void mark() { _text += _mark; }
    void end_line(std::size_t item, std::size_t items);
    void line(std::string_view line);  // a whole line of the window's own text
    [[nodiscard]] QString take() { return std::move(_text); }

private:
    QString _copy_tag;
    QString _rename_tag;
    QString _arrow;
    QString _mark;
    QString _text;
};

// The same text as UTF-8, decoded once at the end: for names that are bytes,
// where a QString per name and its appending cost more than the names.
class Utf8Text {
public:
    Utf8Text(std::size_t lines, faces::PreviewWords words);
    void tag(bool copy) { _text += copy ? _words.copy_tag : _words.rename_tag; }
    void name(std::string_view name);
    void arrow() { _text += faces::preview_arrow; }
    void mark() { _text += _words.mark; }
    void end_line(std::size_t item, std::size_t items);
    void line(std::string_view line);  // a whole line of the window's own text
    [[nodiscard]] QString take();

private:
    void _append(const QByteArray& bytes);

    faces::PreviewWords _words;
    std::string _text;
};

#if defined(_WIN32) || defined(__APPLE__)
using SystemText = DecodedText;
#else
using SystemText = Utf8Text;
#endif

}  // namespace preview_detail

// preview_content with the text kind given: each is the same preview, and
// the tests hold both to it wherever names are bytes.
template <typename Text>
[[nodiscard]] QString preview_content_as(const RenamePlan& plan, const QString& lang,
                                         const std::vector<bool>& fell_back = {});

}  // namespace zolvane
