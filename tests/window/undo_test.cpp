/*
 * Tests the window's Undo command. Each test lays out files in a temporary folder and drives
 * Preview, Run and Undo through the fixture's widgets, with fake dialogs answering the questions.
 * It then checks which dialogs appeared, what they said in either language, and what each folder
 * holds. snapshot records every entry's name and contents, so comparing two snapshots shows
 * whether a Run followed by an Undo put everything back. UndoTest adds run_prefix, a confirmed
 * prefix Run, and undo_enabled, which reads the button's state. The tests cover every mode,
 * changes made after a Run, a Run that partly failed, when the button is enabled, and where the
 * button sits.
 */
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <QFile>
#include <QPlainTextEdit>

#include "tests/support/temp_folder.h"
#include "tests/window/window_fixture.h"
#include "window/catalogue.h"

namespace zolvane::testing {
namespace {

using Names = std::vector<std::string>;
using Kind = FakeDialogs::Kind;
// Every entry of a folder with what it holds, so a round trip shows both a
// name and a content that did not come back.
using Snapshot = std::map<std::string, std::string>;

// names() is sorted, so the map lists entries in byte order. An entry that is not a regular file,
// such as a folder, is recorded with a marker instead of being read, so it still appears in the
// comparison.
Snapshot snapshot(const TempFolder& folder)
{
    Snapshot files;
    for (const std::string& name : folder.names()) {
        files[name] = std::filesystem::is_regular_file(folder / name) ? folder.read(name) : "<not a file>";
    }
    return files;
}

// Built on the sample folder of a.jpg ("ay"), b.txt ("bee") and c ("see"), already entered in the
// folder field.
class UndoTest : public SampleFolderWindowTest {
protected:
    // Preview and a confirmed Run; the dialogs start afresh afterwards.
    void run_prefix(const QString& prefix)
    {
        // The mode is picked by its catalogue key, so this works in whichever language the window
        // shows.
        use_mode("mode_prefix");
        type("new_name_var", prefix);
        click("preview_btn");
        click("apply_btn");
        dialogs.shown.clear();
    }

    // Reads the button's enabled state straight from the widget, so it reflects what the window
    // set after the last command.
    bool undo_enabled() const { return widget<QPushButton>("undo_btn")->isEnabled(); }
};

// For each row, Run and then Undo must bring both the source folder and the output folder back
// exactly as they were before the Run, and the Undo dialogs must name the number of files the Run
// planned.
TEST_F(UndoTest, RoundTripsOverEveryMode)
{
    // none leaves the output field empty. empty_folder and folder_with_trip_1 name a separate
    // folder. source_folder names the source folder itself as the output.
    enum class Output { none, empty_folder, folder_with_trip_1, source_folder };
    struct Case {
        const char* name;
        Names files;  // each holds its own name
        const char* mode;
        QString new_name;
        QString old_text;
        Output output;
        QString format;
        const char* made;  // a name the Run must have made, in the folder it copies or renames into
    };
    // One row per line, as a table reads.
    // clang-format off
    const Case cases[] = {
        {"numbered names", {"a.jpg", "b.txt", "c"}, "mode_replace_all", "trip", "", Output::none, "", "trip_2.txt"},
        {"numbered again, onto '(1)' names", {"trip_1.jpg", "trip_2.txt", "trip_3"}, "mode_replace_all", "trip",
         "", Output::none, "", "trip_2(1).txt"},
        {"keywords", {"a.jpg", "b.txt", "c"}, "mode_replace_all", "x,y,z", "", Output::none, "", "y.txt"},
        {"keywords onto taken names", {"1.txt", "2.txt"}, "mode_replace_all", "2,3", "", Output::none, "",
         "2(1).txt"},
        {"prefix", {"a.jpg", "b.txt", "c"}, "mode_prefix", "2024_", "", Output::none, "", "2024_a.jpg"},
        {"suffix", {"a.jpg", "b.txt", "c"}, "mode_suffix", " (copy)", "", Output::none, "", "b (copy).txt"},
        {"partial replace, unchanged names onto '(1)'", {"a.jpg", "b.txt", "c"}, "mode_partial", "B", "b",
         Output::none, "", "a(1).jpg"},
        {"copies into an output folder", {"a.jpg", "b.txt", "c"}, "mode_replace_all", "trip", "",
         Output::empty_folder, "", "trip_3"},
        {"copies beside a taken name", {"a.jpg", "b.txt", "c"}, "mode_replace_all", "trip", "",
         Output::folder_with_trip_1, "", "trip_1(1).jpg"},
        {"copies into the source folder", {"a.jpg", "b.txt"}, "mode_replace_all", "trip", "", Output::source_folder,
         "", "trip_2.txt"},
        {"one format", {"a.jpg", "b.txt", "c"}, "mode_replace_all", "trip", "", Output::none, "png",
         "trip_1.jpg.png"},
        {"a format per file, copied", {"a.jpg", "b.txt", "c"}, "mode_prefix", "p", "", Output::empty_folder,
         "png,gif,webp", "pb.txt.gif"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder here;
        for (const std::string& name : c.files) {
            // Each row starts from a new folder, so no row sees another row's files.
            here.add(file(name));
        }
        TempFolder output;
        if (c.output == Output::folder_with_trip_1) {
            output.write("trip_1.jpg", "theirs");
        }
        // The made name is looked for where the Run writes: the separate output folder when one is
        // named, otherwise the source folder. That includes the source_folder row, whose output is
        // the source itself.
        const TempFolder& target_folder =
            c.output == Output::empty_folder || c.output == Output::folder_with_trip_1 ? output : here;
        type("folder_var", text_of(here.path()));
        // An empty output field, the source path, or the separate folder's path, following the
        // row's Output value.
        type("output_folder_var", c.output == Output::none            ? QString()
                                  : c.output == Output::source_folder ? text_of(here.path())
                                                                      : text_of(output.path()));
        use_mode(c.mode);
        type("new_name_var", c.new_name);
        type("old_text_var", c.old_text);
        type("new_format_var", c.format);
        click("preview_btn");
        // No row may show a dialog at Preview, so any dialog seen later comes from the Run or the
        // Undo.
        ASSERT_EQ(dialogs.shown.size(), 0u);
        const QString preview = shown_text();
        // Both snapshots and the plan size are taken after Preview and before Run. They are the
        // state the Undo must restore and the count its dialogs must name; for three files,
        // planned is 3.
        const Snapshot before = snapshot(here);
        const Snapshot output_before = snapshot(output);
        const std::size_t planned = app->held_plan().size();

        // The clock brackets only the Run, because the Undo question names the time of the Run.
        // Reading the time both before and after the Run covers a minute that turns over during
        // it.
        RunClock clock;
        click("apply_btn");
        clock.stop();
        // A question followed by an info dialog, with no warning, means the Run succeeded for
        // every planned file.
        ASSERT_EQ(kinds(), (std::vector{Kind::question, Kind::info}));
        // For example, the "numbered again" row starts from trip_1.jpg, trip_2.txt and trip_3. The
        // numbered names it wants are therefore already taken, and the row expects the "(1)" form,
        // trip_2(1).txt.
        ASSERT_TRUE(snapshot(target_folder).contains(c.made));
        ASSERT_TRUE(undo_enabled());
        dialogs.shown.clear();

        click("undo_btn");
        ASSERT_EQ(kinds(), (std::vector{Kind::question, Kind::info}));
        EXPECT_EQ(dialogs.shown[0].title, "确认");
        // The question must carry the planned count, the Run's source folder and one of the two
        // clock readings, in Chinese, the window's starting language.
        EXPECT_TRUE(clock.asks(dialogs.shown[0].message, lang_chinese, planned, text_of(here.path())))
            << dialogs.shown[0].message.toStdString();
        EXPECT_EQ(dialogs.shown[1].title, "完成");
        // The count in the done message is the planned count, so a row of three files expects "3
        // 个文件".
        EXPECT_EQ(dialogs.shown[1].message, "撤销完成，共恢复：" + QString::number(planned) + " 个文件");
        // The output snapshot must match too, so in the folder_with_trip_1 row the file "theirs"
        // survives, and any copy the Run made is gone.
        EXPECT_EQ(snapshot(here), before);
        EXPECT_EQ(snapshot(output), output_before);
        // A successful Undo leaves nothing more to undo, so the button turns off.
        EXPECT_FALSE(undo_enabled());
        // The Preview after the Undo plans the same Run again.
        EXPECT_EQ(shown_text(), preview);
        dialogs.shown.clear();
    }
}

// Changes made after a Run are left alone by the Undo. Each change that blocks a restore is
// counted as a failure and listed, with its reason, in a warning, in the window's language.
TEST_F(UndoTest, WhatChangedSinceTheRunStaysAndIsListed)
{
    enum class Change { old_name_taken, renamed_file_deleted, copy_edited };
    struct Case {
        const char* name;
        QString lang;
        Change change;
        QString title;
        QString message;
        Names names;
        Names output_names;
    };
    const Case cases[] = {
        {"an old name taken again, and a renamed file deleted",
         lang_chinese,
         Change::old_name_taken,
         "部分失败",
         "成功：1\n失败：2\n\n2024_a.jpg -> a.jpg 失败：File exists\n"
         "2024_b.txt -> b.txt 失败：No such file or directory",
         {"2024_a.jpg", "a.jpg", "c"},
         {}},
        {"a renamed file deleted",
         lang_english,
         Change::renamed_file_deleted,
         "Partial failure",
         "Success: 2\nFailed: 1\n\n2024_b.txt -> b.txt failed: No such file or directory",
         {"a.jpg", "c"},
         {}},
        {"a copy edited, in English",
         lang_english,
         Change::copy_edited,
         "Partial failure",
         "Success: 2\nFailed: 1\n\ntrip_2.txt -> b.txt failed: changed since the run; kept",
         {"a.jpg", "b.txt", "c"},
         {"trip_2.txt"}},
        {"a copy edited, in Chinese",
         lang_chinese,
         Change::copy_edited,
         "部分失败",
         "成功：2\n失败：1\n\ntrip_2.txt -> b.txt 失败：运行后已被改动，已保留",
         {"a.jpg", "b.txt", "c"},
         {"trip_2.txt"}},
    };
    // Every row starts from a.jpg, b.txt and c with known contents, so the kept files can be
    // checked byte for byte afterwards.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder here;
        here.write("a.jpg", "ay");
        here.write("b.txt", "bee");
        here.write("c", "see");
        TempFolder output;
        pick("lang_combo", c.lang);
        type("folder_var", text_of(here.path()));
        // A numbered Run copies the three files into the output folder. b.txt is the second file,
        // so its copy is trip_2.txt, which is then edited so that it no longer matches the file
        // the Run wrote.
        if (c.change == Change::copy_edited) {
            type("output_folder_var", text_of(output.path()));
            use_mode("mode_replace_all");
            type("new_name_var", "trip");
            click("preview_btn");
            click("apply_btn");
            output.write("trip_2.txt", "bee, edited");
        } else {
            type("output_folder_var", "");
            // The prefix Run renames the files in place. Deleting 2024_b.txt afterwards leaves the
            // Undo nothing to move back to b.txt.
            run_prefix("2024_");
            std::filesystem::remove(here / "2024_b.txt");
            if (c.change == Change::old_name_taken) {
                // Recreating a.jpg takes the old name, so moving 2024_a.jpg back would land on an
                // existing file. Both files must be left as they are.
                here.write("a.jpg", "a new a");
            }
        }
        dialogs.shown.clear();

        click("undo_btn");
        // A question and then a warning: the Undo ran but could not restore everything, and the
        // button still turns off afterwards.
        ASSERT_EQ(kinds(), (std::vector{Kind::question, Kind::warning}));
        EXPECT_EQ(dialogs.shown[1].title, c.title);
        EXPECT_EQ(dialogs.shown[1].message, c.message);
        // In the first row, only c is restored. 2024_a.jpg stays, next to the new a.jpg, and b.txt
        // is not recreated.
        EXPECT_EQ(here.names(), c.names);
        EXPECT_EQ(output.names(), c.output_names);
        EXPECT_FALSE(undo_enabled());
        // Both entries of a taken name stay as they were; an edited copy keeps its edit.
        if (c.change == Change::old_name_taken) {
            EXPECT_EQ(here.read("a.jpg"), "a new a");
            EXPECT_EQ(here.read("2024_a.jpg"), "ay");
        }
        if (c.change == Change::copy_edited) {
            EXPECT_EQ(output.read("trip_2.txt"), "bee, edited");
        }
        // c was never changed after the Run, so in every row it returns with its own contents.
        EXPECT_EQ(here.read("c"), "see");
        dialogs.shown.clear();
    }
}

// A Run that partly failed still records what it did carry out, and the Undo takes back only that.
TEST_F(UndoTest, UndoAfterARunWithFailuresTakesBackOnlyWhatWasDone)
{
    use_mode("mode_prefix");
    type("new_name_var", "2024_");
    click("preview_btn");
    // Someone else's file at one target, and one source gone.
    folder.write("2024_b.txt", "someone else's");
    // With 2024_b.txt taken and c gone, only a.jpg can be renamed by the Run.
    std::filesystem::remove(folder / "c");
    RunClock clock;
    click("apply_btn");
    clock.stop();
    // The Run ends in a warning but still enables Undo, because one rename was carried out.
    ASSERT_EQ(kinds(), (std::vector{Kind::question, Kind::warning}));
    ASSERT_TRUE(undo_enabled());
    dialogs.shown.clear();

    click("undo_btn");
    ASSERT_EQ(kinds(), (std::vector{Kind::question, Kind::info}));
    // The question names one file, the single rename the Run carried out, not the three it
    // planned.
    EXPECT_TRUE(clock.asks(dialogs.shown[0].message, lang_chinese, 1, text_of(folder.path())))
        << dialogs.shown[0].message.toStdString();
    EXPECT_EQ(dialogs.shown[1].message, "撤销完成，共恢复：1 个文件");
    // a.jpg is back, while the stranger's 2024_b.txt and the untouched b.txt keep their contents.
    // c stays gone, because the Run never touched it.
    EXPECT_EQ(folder.names(), (Names{"2024_b.txt", "a.jpg", "b.txt"}));
    EXPECT_EQ(folder.read("2024_b.txt"), "someone else's");
    EXPECT_EQ(folder.read("b.txt"), "bee");
}

// The button is enabled only while the last Run carried out something. It follows the most recent
// Run, and turns off after an Undo or after a Run that did nothing.
TEST_F(UndoTest, EnabledOnlyWhileTheLastRunCarriedSomethingOut)
{
    EXPECT_FALSE(undo_enabled());

    // A Run answered no is no Run.
    use_mode("mode_prefix");
    type("new_name_var", "2024_");
    // The fake dialogs answer no to the question, so the Run is declined and nothing is recorded.
    dialogs.answer_yes = false;
    click("apply_btn");
    EXPECT_FALSE(undo_enabled());
    dialogs.answer_yes = true;

    RunClock clock;
    run_prefix("2024_");
    clock.stop();
    EXPECT_TRUE(undo_enabled());

    // Answering no to the Undo changes nothing. The question names the Run's
    // folder and time, whatever the folder field reads now.
    pick("lang_combo", lang_english);
    // The folder field now names another place, padded with spaces. The question must still name
    // the folder the Run used, as recorded at that Run.
    type("folder_var", "  /somewhere/else  ");
    dialogs.answer_yes = false;
    click("undo_btn");
    ASSERT_EQ(kinds(), (std::vector{Kind::question}));
    EXPECT_EQ(dialogs.shown[0].title, "Confirm");
    // Three files: the whole recorded Run, asked in English after the language switch.
    EXPECT_TRUE(clock.asks(dialogs.shown[0].message, lang_english, 3, text_of(folder.path())))
        << dialogs.shown[0].message.toStdString();
    EXPECT_EQ(folder.names(), (Names{"2024_a.jpg", "2024_b.txt", "2024_c"}));
    EXPECT_TRUE(undo_enabled());
    dialogs.answer_yes = true;
    // The field is restored so that the next Preview plans over the real folder again.
    type("folder_var", text_of(folder.path()));

    // A second Run replaces the first: the Undo takes back only the second.
    click("preview_btn");
    click("apply_btn");
    // The second Run adds the prefix to names the first Run made, and it becomes the only Run the
    // Undo knows about.
    EXPECT_EQ(folder.names(), (Names{"2024_2024_a.jpg", "2024_2024_b.txt", "2024_2024_c"}));
    dialogs.shown.clear();
    click("undo_btn");
    ASSERT_EQ(kinds(), (std::vector{Kind::question, Kind::info}));
    EXPECT_EQ(dialogs.shown[1].title, "Done");
    // Three files are moved back to the names the first Run gave them, not to the original names.
    EXPECT_EQ(dialogs.shown[1].message, "Undone. Restored: 3 files");
    EXPECT_EQ(folder.names(), (Names{"2024_a.jpg", "2024_b.txt", "2024_c"}));
    EXPECT_FALSE(undo_enabled());

    // A Run that carried out nothing leaves nothing to undo.
    run_prefix("x_");
    // The x_ Run is carried out, so Undo is enabled before the empty Run below.
    EXPECT_TRUE(undo_enabled());
    click("preview_btn");
    // Every file is deleted after Preview, so the planned Run finds nothing to carry out. It still
    // replaces the earlier Run, leaving Undo off.
    for (const std::string& name : folder.names()) {
        std::filesystem::remove(folder / name);
    }
    click("apply_btn");
    EXPECT_FALSE(undo_enabled());
}

TEST_F(UndoTest, ButtonFollowsClearPreviewWithAGapOf8)
{
    settle();
    const QRect clear = widget<QPushButton>("clear_btn")->geometry();
    const QRect undo = widget<QPushButton>("undo_btn")->geometry();
    // QRect::right() is left + width - 1, so right() + 1 is the first pixel after Clear Preview,
    // and the Undo button must start 8 pixels past it.
    EXPECT_EQ(undo.left(), clear.right() + 1 + 8);
    EXPECT_EQ(undo.top(), clear.top());
}

}  // namespace
}  // namespace zolvane::testing
