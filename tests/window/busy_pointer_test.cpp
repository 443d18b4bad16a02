/*
 * Checks that each button's work writes the preview under the busy pointer. Every dialog it opens
 * must be shown without the busy pointer, and no override cursor may remain afterwards. BusyWindow
 * records the fake dialogs' pointer state each time the preview text changes. The test runs one
 * table of cases against a fresh folder, resetting the fields and clearing the record before each
 * click.
 */
#include <functional>

#include <QGuiApplication>
#include <QPlainTextEdit>

#include "tests/support/temp_folder.h"
#include "tests/window/window_fixture.h"

namespace zolvane::testing {
namespace {

using Kind = FakeDialogs::Kind;

class BusyWindow : public WindowTest {
protected:
    BusyWindow()
    {
        pick("mode_combo", "前面追加");
        // The preview area is written while the handler still works.
        QObject::connect(widget<QPlainTextEdit>("preview_text"), &QPlainTextEdit::textChanged,
                         widget<QPlainTextEdit>("preview_text"),
                         [this] { busy_while_writing.push_back(dialogs.pointer_busy()); });
    }

    std::vector<bool> busy_while_writing;
};

TEST_F(BusyWindow, WorkRunsUnderTheBusyPointerAndNoDialogAppearsUnderIt)
{
    struct Case {
        const char* name;
        std::function<void(const TempFolder&)> arrange;
        const char* button;
        std::vector<Kind> dialogs;
        bool writes_preview;
    };
    // In "run with failures", a.jpg is removed after the preview, so the run meets a missing file
    // and ends with a warning instead of an info. The 300-character name is longer than the file
    // system allows. "undo" first applies a run in its arrange step.
    const Case cases[] = {
        {"preview", [](const TempFolder&) {}, "preview_btn", {}, true},
        {"preview of a bad setting",
         [this](const TempFolder&) { type("new_name_var", ""); },
         "preview_btn",
         {Kind::error},
         false},
        // A name longer than the file system allows: the system's failure.
        {"preview failing in the file system",
         [this](const TempFolder&) { type("new_name_var", QString(300, 'x')); },
         "preview_btn",
         {Kind::error},
         false},
        {"run", [](const TempFolder&) {}, "apply_btn", {Kind::question, Kind::info}, true},
        {"run answered no",
         [this](const TempFolder&) { dialogs.answer_yes = false; },
         "apply_btn",
         {Kind::question},
         true},
        {"run whose preview afterwards fails",
         [this](const TempFolder&) {
             click("preview_btn");
             type("new_name_var", "");
         },
         "apply_btn",
         {Kind::question, Kind::error, Kind::info},
         false},
        {"run whose preview afterwards fails before planning",
         [this](const TempFolder&) {
             click("preview_btn");
             type("scope_chars_var", "abc");
         },
         "apply_btn",
         {Kind::question, Kind::error, Kind::info},
         false},
        {"run with failures",
         [this](const TempFolder& folder) {
             click("preview_btn");
             std::filesystem::remove(folder / "a.jpg");
         },
         "apply_btn",
         {Kind::question, Kind::warning},
         true},
        {"undo", [this](const TempFolder&) { click("apply_btn"); }, "undo_btn", {Kind::question, Kind::info}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder with two files. The fields are reset and clear_btn clicked
        // so nothing carries over from the case before.
        const TempFolder folder{file("a.jpg"), file("b.jpg")};
        type("folder_var", text_of(folder.path()));
        type("new_name_var", "2024_");
        type("scope_chars_var", "");
        dialogs.answer_yes = true;
        click("clear_btn");
        c.arrange(folder);
        // Cleared after arrange, so dialogs and writes caused by arrange do not count, only those
        // of the button under test.
        dialogs.shown.clear();
        busy_while_writing.clear();

        click(c.button);
        for (const auto& shown : dialogs.shown) {
            EXPECT_FALSE(shown.busy_cursor) << shown.title.toStdString();
        }
        EXPECT_EQ(kinds(), c.dialogs);
        // Compares only whether any write happened. The loop below then requires each write to
        // have been busy.
        EXPECT_EQ(!busy_while_writing.empty(), c.writes_preview);
        for (const bool busy : busy_while_writing) {
            EXPECT_TRUE(busy);
        }
        // The override cursor must be gone after every case, failing ones included.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

}  // namespace
}  // namespace zolvane::testing
