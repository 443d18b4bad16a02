#include <filesystem>

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>

#include "tests/support/temp_folder.h"
#include "tests/window/window_fixture.h"
#include "window/qt_dialogs.h"
#include "window/toolkit_texts.h"

namespace zolvane::testing {
namespace {

using ToolkitLanguage = WindowTest;

// The folder that holds Qt's Chinese texts here, first of the usual places.
QString folder_with_chinese_texts()
{
    for (const QString& folder : ToolkitTexts::default_folders()) {
        if (QFile::exists(folder + "/qtbase_zh_CN.qm")) {
            return folder;
        }
    }
    return {};
}

QString yes_no_of(QtDialogs& real)
{
    // The box the confirmation would show, built as Run builds it.
    const auto box = real.make_question("title", "message");
    return box->button(QMessageBox::Yes)->text() + " / " + box->button(QMessageBox::No)->text();
}

TEST_F(ToolkitLanguage, ConfirmationButtonsSpeakTheWindowsLanguage)
{
    // scripts/setup installs Qt's translations; without them this would only
    // show the English fallback.
    ASSERT_FALSE(folder_with_chinese_texts().isEmpty()) << "qtbase_zh_CN.qm not found";
    QtDialogs real(&window);

    EXPECT_EQ(yes_no_of(real), "是(&Y) / 否(&N)");
    pick("lang_combo", "English");
    EXPECT_EQ(yes_no_of(real), "&Yes / &No");
    pick("lang_combo", "中文");
    EXPECT_EQ(yes_no_of(real), "是(&Y) / 否(&N)");
    // The entries' context menus draw on the same texts.
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Undo"), "撤消(&U)");

    app.reset();
    EXPECT_EQ(yes_no_of(real), "&Yes / &No");
}

TEST(ToolkitTexts, FoundInTheFirstFolderThatHoldsThemAndMissingMeansEnglish)
{
    const QString found = folder_with_chinese_texts();
    ASSERT_FALSE(found.isEmpty());
    TempFolder empty;
    // A bundle's copy beside the executable, with Qt's own folder empty.
    TempFolder beside;
    std::filesystem::copy_file((found + "/qtbase_zh_CN.qm").toStdString(), beside / "qtbase_zh_CN.qm");
    // Another language's file must not stand in for the Chinese one.
    TempFolder other_language;
    std::filesystem::copy_file((found + "/qtbase_zh_CN.qm").toStdString(), other_language / "qtbase_zh.qm");

    struct Case {
        const char* name;
        QStringList folders;
        bool chinese;
    };
    const Case cases[] = {
        {"Qt's folder", {found}, true},
        {"beside the executable", {text_of(empty.path()), text_of(beside.path())}, true},
        {"nowhere", {text_of(empty.path()), QString(), text_of(empty / "missing")}, false},
        {"only a nearby language", {text_of(other_language.path())}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolkitTexts texts(c.folders);
        EXPECT_EQ(texts.follow(lang_chinese), c.chinese);
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), c.chinese ? "是(&Y)" : "&Yes");
        EXPECT_FALSE(texts.follow(lang_english));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Yes");
        EXPECT_EQ(texts.follow(lang_chinese), c.chinese);
    }
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Yes");
}

}  // namespace
}  // namespace zolvane::testing
