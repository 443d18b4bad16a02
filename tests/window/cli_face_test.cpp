// The window and the command line over the same folder and the same state
// folder: the same lines, and each takes back the other's Run.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>

#include "tests/support/program_run.h"
#include "tests/window/window_fixture.h"

namespace zolvane::testing {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// zolvane-cli with this process's environment, its state folder the window's.
ProgramResult cli(std::vector<std::string> arguments)
{
    // The program path comes first, so arguments[0] is ZOLVANE_CLI and the caller's words follow
    // it unchanged.
    ProgramCall call;
    call.arguments.push_back(ZOLVANE_CLI);
    call.arguments.insert(call.arguments.end(), arguments.begin(), arguments.end());
    return run_program(call);
}

// Splits on '\n' and drops the separators, with no empty last line after a closing newline. For
// "a\nb\n": start 0 finds end 1 and gives "a", start 2 finds end 3 and gives "b", then start 4
// equals the size and the loop stops. "a\n\nb" keeps the empty middle line, and empty text gives
// no lines.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// The fixture holds six files once the photo is copied in: mixed letter case, file2 and file10 for
// natural order, and a name with non-ASCII letters and a space. Its out folder is the target for
// the copying case.
class CliFaceTest : public WindowTest {
protected:
    CliFaceTest()
    {
        folder.write("a.jpg", "ay");
        folder.write("B.txt", "bee");
        folder.write("file2.png", "two");
        folder.write("file10.png", "ten");
        folder.write("中文 名.txt", "zh");
        // Two distinct modification times, a.jpg later than B.txt, give the modified order
        // something to tell apart.
        folder.set_modified("a.jpg", 1'700'000'000);
        folder.set_modified("B.txt", 1'600'000'000);
        // One photo dated by its camera, the others by their times only.
        fs::copy_file(fs::path(ZOLVANE_PHOTO_FIXTURES) / "jpeg_taken.jpg", folder / "photo.jpg");
    }

    std::string shown_lines() const { return widget<QPlainTextEdit>("preview_text")->toPlainText().toStdString(); }

    // Clicks only when the state differs, so calling it twice is harmless. Clicking rather than
    // setting the state sends the same signals a user's click would.
    void check(const char* box_name, bool on)
    {
        QCheckBox* box = widget<QCheckBox>(box_name);
        if (box->isChecked() != on) {
            box->click();
        }
    }

    // The form as it starts, but for its folder and language.
    void reset_form()
    {
        // Every case runs on the one window in turn, so without this a previous case's choices,
        // such as a ticked regex box or a copy-to folder, would leak into the next one.
        use_mode("mode_replace_all");
        pick("order_combo", _t(lang(), "order_name"));
        pick("scope_combo", _t(lang(), "scope_all"));
        pick("case_combo", _t(lang(), "case_lower"));
        pick("ext_case_combo", _t(lang(), "ext_case_keep"));
        for (const char* entry : {"new_name_var", "old_text_var", "scope_chars_var", "output_folder_var",
                                  "new_format_var", "files_filter_var"}) {
            // An empty text clears the entry.
            type(entry, {});
        }
        type("date_format_var", "yyyy-MM-dd HH.mm.ss");
        check("case_sensitive_chk", true);
        check("regex_chk", false);
    }

    TempFolder folder;
    TempFolder out;
};

TEST_F(CliFaceTest, ThePlanIsThePreviewLineForLineInEveryMode)
{
    struct Case {
        const char* name;
        std::function<void()> form;
        std::vector<std::string> settings;  // the same on the command line
    };
    const Case cases[] = {
        {"numbered", [&] { type("new_name_var", "trip"); }, {"--name", "trip"}},
        {"keywords, natural order",
         [&] {
             type("new_name_var", "r,s,t,u,v,w");
             pick("order_combo", _t(lang(), "order_natural"));
         },
         {"--name", "r,s,t,u,v,w", "--order", "natural"}},
        {"prefix by date modified",
         [&] {
             use_mode("mode_prefix");
             type("new_name_var", "2024_");
             pick("order_combo", _t(lang(), "order_modified"));
         },
         {"--mode", "prefix", "--name", "2024_", "--order", "modified"}},
        {"suffix, filtered, copied",
         [&] {
             use_mode("mode_suffix");
             type("new_name_var", " (old)");
             type("files_filter_var", "*.png;*.txt");
             type("output_folder_var", text_of(out.path()));
         },
         {"--mode", "suffix", "--name", " (old)", "--filter", "*.png;*.txt", "--copy-to", out.path().native()}},
        {"partial, any case, in the first characters",
         [&] {
             use_mode("mode_partial");
             type("old_text_var", "F");
             type("new_name_var", "img");
             check("case_sensitive_chk", false);
             pick("scope_combo", _t(lang(), "scope_prefix"));
             type("scope_chars_var", "2");
         },
         {"--mode", "partial", "--old", "F", "--name", "img", "--ignore-case", "--scope", "first", "--scope-chars",
          "2"}},
        {"partial, a pattern, new formats",
         [&] {
             use_mode("mode_partial");
             type("old_text_var", "^file(\\d+)$");
             type("new_name_var", "n$1");
             check("regex_chk", true);
             type("new_format_var", "bmp");
         },
         {"--mode", "partial", "--old", "^file(\\d+)$", "--name", "n$1", "--pattern", "--format", "bmp"}},
        {"by date taken, ordered by it",
         [&] {
             use_mode("mode_date");
             type("new_name_var", "trip ");
             pick("order_combo", _t(lang(), "order_taken"));
         },
         {"--mode", "date", "--name", "trip ", "--order", "taken"}},
        {"by date, a format of its own",
         [&] {
             use_mode("mode_date");
             type("date_format_var", "yyyyMMdd");
         },
         {"--mode", "date", "--date-format", "yyyyMMdd"}},
        {"title case, upper-case extensions",
         [&] {
             use_mode("mode_case");
             pick("case_combo", _t(lang(), "case_title"));
             pick("ext_case_combo", _t(lang(), "ext_case_upper"));
         },
         {"--mode", "case", "--case", "title", "--ext-case", "upper"}},
        {"lower case, names kept",
         [&] {
             use_mode("mode_case");
             type("files_filter_var", "*.png;B*");
         },
         {"--mode", "case", "--filter", "*.png;B*"}},
    };
    // The folder is typed once and survives every reset_form, which leaves it alone.
    type("folder_var", text_of(folder.path()));
    // Each case runs in both languages because the combo entries are picked by their translated
    // text, and the program is asked for the same language.
    for (const QString& language : {lang_english, lang_chinese}) {
        pick("lang_combo", language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + language.toStdString());
            reset_form();
            c.form();
            click("preview_btn");
            // A preview that raised a dialog has no lines to compare; the first dialog's message
            // is printed to say why.
            ASSERT_TRUE(dialogs.shown.empty()) << dialogs.shown.front().message.toStdString();
            // The window's language is passed as --lang, so the plan's lines come out in the same
            // words as the preview.
            std::vector<std::string> arguments{"--lang", language == lang_chinese ? "zh" : "en", "plan",
                                               folder.path().native()};
            arguments.insert(arguments.end(), c.settings.begin(), c.settings.end());
            const ProgramResult plan = cli(arguments);
            EXPECT_EQ(plan.code, 0) << plan.err;
            const std::vector<std::string> preview = lines_of(shown_lines());
            // At least two lines, so an empty preview cannot match an empty plan and pass.
            EXPECT_GE(preview.size(), 2u);
            EXPECT_EQ(lines_of(plan.out), preview);
        }
    }
}

// A window started afresh, as the program's next start makes one.
struct FreshWindow {
    // The window reads the same state folder as the program. wait_for_start_up waits until
    // start-up has settled, so the Undo button's state is final before the test reads it.
    FreshWindow()
    {
        app = std::make_unique<ZolvaneApp>(&window, dialogs);
        window.show();
        wait_for_start_up(*app);
    }

    QPushButton* button(const char* name) const { return window.findChild<QPushButton*>(QLatin1String(name)); }

    // Waits while the app is busy, for at most 60 seconds, handling events in 20 ms slices so the
    // work can finish and its dialogs appear.
    void click(const char* name)
    {
        button(name)->click();
        QElapsedTimer clock;
        clock.start();
        while (app->busy() && clock.elapsed() < 60'000) {
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        }
    }

    QWidget window;
    FakeDialogs dialogs;
    std::unique_ptr<ZolvaneApp> app;
};

TEST_F(CliFaceTest, EachFaceTakesBackTheOthersRun)
{
    // These are the names the folder must return to after each undo.
    const Names before = folder.names();
    const Names renamed{"p_B.txt", "p_a.jpg", "p_file10.png", "p_file2.png", "p_photo.jpg", "p_中文 名.txt"};

    // Run in a terminal, taken back in the window started after it.
    const ProgramResult run = cli({"run", folder.path().native(), "--mode", "prefix", "--name", "p_", "--yes"});
    // Exit code 0 and every file renamed prove that the program's Run was journalled for the
    // window to find.
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(folder.names(), renamed);
    {
        FreshWindow window;
        // Undo is enabled only because the window found the program's journal at start.
        ASSERT_TRUE(window.button("undo_btn")->isEnabled());
        window.click("undo_btn");
        // Two dialogs are shown: the question, then the result. The result is checked at index 1.
        ASSERT_EQ(window.dialogs.shown.size(), 2u);
        // The fresh window's language is read from its combo, since its starting language is not
        // set by this test.
        const QString shown_lang = window.window.findChild<QComboBox*>(QStringLiteral("lang_combo"))->currentText();
        EXPECT_EQ(window.dialogs.shown[1].message, _t(shown_lang, "undo_done_msg", {{"n", "6"}}));
        EXPECT_EQ(folder.names(), before);
        EXPECT_FALSE(window.button("undo_btn")->isEnabled());
    }
    // Once the window has taken the Run back, the program finds nothing to undo and exits with 1.
    EXPECT_EQ(cli({"undo", "--yes"}).code, 1);

    // Run in the window, taken back in a terminal; the window then finds it
    // undone already.
    type("folder_var", text_of(folder.path()));
    // From here the fixture's own window runs the same prefix Run.
    use_mode("mode_prefix");
    type("new_name_var", "p_");
    click("preview_btn");
    click("apply_btn");
    ASSERT_EQ(folder.names(), renamed);
    // The program takes back the window's Run from the shared state folder.
    const ProgramResult undo = cli({"undo", "--yes"});
    EXPECT_EQ(undo.code, 0) << undo.err;
    EXPECT_EQ(undo.out, "Undone. Restored: 6 files\n");
    EXPECT_EQ(folder.names(), before);
    // Cleared so that only the dialogs from the next click are checked.
    dialogs.shown.clear();
    // The window's Undo button is still enabled, yet clicking it finds the Run undone already and
    // changes no file.
    click("undo_btn");
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().message, _t(lang(), "undo_already_msg"));
    EXPECT_EQ(folder.names(), before);
}

}  // namespace
}  // namespace zolvane::testing
