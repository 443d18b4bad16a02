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

// Files that keep their names have no line of their own: one line after the
// items counts them, in a plan of items or of none, and a plan with neither
// is a folder without files.
TEST(PreviewContent, EndsWithHowManyFilesKeepTheirNames)
{
    const auto shown = [](const QString& text) {
        QPlainTextEdit area;
        area.setPlainText(text);
        return area.toPlainText();
    };
    struct Case {
        std::size_t items;
        std::size_t unchanged;
        const char* english;
        const char* chinese;
    } cases[] = {
        {2, 3, "(3 files keep their names)\n", "（3 个文件名称不变）\n"},
        {0, 4, "(4 files keep their names)\n", "（4 个文件名称不变）\n"},
        {10'001, 12, "(12 files keep their names)\n", "（12 个文件名称不变）\n"},
        {2, 0, "", ""},
        {0, 0, "(No files found in this folder)\n", "(该文件夹下没有可处理的文件)\n"},
    };
    for (const Builder& builder : builders) {
        for (const Case& c : cases) {
            for (const bool english : {true, false}) {
                const QString lang = english ? lang_english : lang_chinese;
                SCOPED_TRACE(std::string(builder.label) + " " + lang.toStdString() + " " + std::to_string(c.items) +
                             " " + std::to_string(c.unchanged));
                RenamePlan plan = plan_of(c.items);
                plan.set_unchanged(c.unchanged);
                const QString expected = plain_preview(plan, lang) + QString::fromUtf8(english ? c.english : c.chinese);
                EXPECT_EQ(shown(builder.build(plan, lang, {})), shown(expected));
                if (c.items < 10'000) {
                    EXPECT_EQ(builder.build(plan, lang, {}), expected);
                }
            }
        }
    }
}

}  // namespace
}  // namespace zolvane
