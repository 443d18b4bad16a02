#include "window/preview_content.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include "window/catalogue.h"
#include "window/path_text.h"

namespace zolvane {
namespace {

// The preview built the plain way: each name decoded alone from its path,
// one line per item.
QString plain_preview(const RenamePlan& plan, const QString& lang)
{
    QString text;
    for (const RenamePlanItem& item : plan) {
        text += QLatin1Char('[') + _t(lang, item.op == Op::copy ? "op_copy" : "op_rename") + QLatin1String("] ");
        text += name_text(item.src) + QLatin1String("  ->  ") + name_text(item.dst) + QLatin1Char('\n');
    }
    return text;
}

// Names of every kind: not UTF-8 (cut short, stray bytes), a byte order
// mark in front (dropped when a name is decoded alone), line breaks.
const std::string odd_names[] = {
    "a.jpg",
    "中文.txt",
    "caf\xe9.txt",
    "\xE4\xB8",
    "x\xFF\xFEy",
    "\xEF\xBB\xBF"
    "bom.txt",
    "in\xEF\xBB\xBF"
    "side",
    "line\nbreak",
    "line\xE2\x80\xA8sep",
    "",
};

// Every way the preview's text can be built here: the system's own, and
// where names are bytes both kinds, so each is held to the same preview on
// every system.
struct Builder {
    const char* label;
    QString (*build)(const RenamePlan&, const QString&, const std::vector<bool>&);
};
const Builder builders[] = {
    {"the system's", [](const RenamePlan& plan, const QString& lang,
                        const std::vector<bool>& fell_back) { return preview_content(plan, lang, fell_back); }},
    {"decoded name by name", &preview_content_as<preview_detail::DecodedText>},
#if !defined(_WIN32)
    {"as UTF-8", &preview_content_as<preview_detail::Utf8Text>},
#endif
};

RenamePlan plan_of(std::size_t items)
{
    RenamePlan plan;
    for (std::size_t k = 0; k < items; ++k) {
        const std::string& name = odd_names[k % std::size(odd_names)];
        plan.push_back({"/src/" + name, "/dst/2024_" + name + std::to_string(k), k % 3 ? Op::rename : Op::copy});
    }
    return plan;
}

TEST(PreviewContent, ShowsWhatNamesDecodedOneByOneShow)
{
    for (const Builder& builder : builders) {
        for (const QString& lang : {QStringLiteral("en"), QStringLiteral("zh")}) {
            for (std::size_t items : {std::size_t{1}, std::size_t{11}, std::size_t{10'000}}) {
                SCOPED_TRACE(std::string(builder.label) + " " + lang.toStdString() + " " + std::to_string(items));
                const RenamePlan plan = plan_of(items);
                EXPECT_EQ(builder.build(plan, lang, {}), plain_preview(plan, lang));
            }
        }
    }
}

// Past ten thousand lines the text comes in paragraphs of many lines; the
// area must still hold exactly the lines of the plain way.
TEST(PreviewContent, BigPreviewReadsBackAsItsLines)
{
    const auto shown = [](const QString& text) {
        QPlainTextEdit area;
        area.setPlainText(text);
        return area.toPlainText();
    };
    for (const Builder& builder : builders) {
        for (std::size_t items : {std::size_t{10'001}, std::size_t{12'345}}) {
            SCOPED_TRACE(std::string(builder.label) + " " + std::to_string(items));
            const RenamePlan plan = plan_of(items);
            const QString text = builder.build(plan, QStringLiteral("en"), {});
            EXPECT_EQ(shown(text), shown(plain_preview(plan, QStringLiteral("en"))));
        }
    }
}

}  // namespace
}  // namespace zolvane
