/*
 * Drives the Run button (apply_btn) and checks the confirmation question, the files on disk
 * afterwards, the summary dialog, and what the preview area and held plan show after. A run with
 * no held plan first builds one as Preview would. With a plan held, Run carries out that plan
 * whatever the form now says, then previews again from the form as it stands. Failed items come
 * back in a warning with exact counts and listed lines. The last tests check that long names and
 * paths are elided in the middle by elided_middle. The sample folder holds a.jpg, b.txt and c.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <QFile>
#include <QPlainTextEdit>

#include "tests/support/temp_folder.h"
#include "tests/window/window_fixture.h"
#include "window/catalogue.h"
#include "window/path_text.h"
#include "window/run_summary.h"

namespace zolvane::testing {
namespace {

using Names = std::vector<std::string>;
using Kind = FakeDialogs::Kind;

class RunTest : public SampleFolderWindowTest {
protected:
    // Plans a prefix rename through Preview and checks that the press raised no dialog, so the
    // dialog counts that follow start from zero.
    void plan_prefix(const QString& prefix)
    {
        use_mode("mode_prefix");
        type("new_name_var", prefix);
        click("preview_btn");
        ASSERT_EQ(dialogs.shown.size(), 0u);
    }
};

// Run with no plan held builds the plan first. The spaces typed around the folder are trimmed, as
// the path in the question shows.
TEST_F(RunTest, WithoutHeldPlanAsksForThePlanItsPreviewJustBuilt)
{
    use_mode("mode_prefix");
    type("new_name_var", "2024_");
    type("folder_var", "  " + text_of(folder.path()) + "  ");
    // The fake answers no to the question.
    dialogs.answer_yes = false;

    click("apply_btn");
    // kinds() lists the kinds of the recorded dialogs in the order they were shown.
    ASSERT_EQ(kinds(), (std::vector{Kind::question}));
    EXPECT_EQ(dialogs.shown[0].title, "确认");
    EXPECT_EQ(dialogs.shown[0].message,
              "将对以下 3 个文件执行操作，源文件夹：\n" + text_of(folder.path()) + "\n\n是否继续？");
    EXPECT_EQ(shown_text(), "[改名] a.jpg  ->  2024_a.jpg\n[改名] b.txt  ->  2024_b.txt\n[改名] c  ->  2024_c\n");
    EXPECT_EQ(app->held_plan().size(), 3u);
    // Answering no touches nothing.
    EXPECT_EQ(folder.names(), (Names{"a.jpg", "b.txt", "c"}));
}

// Neither an empty folder nor a failing preview reaches the question, and no file changes.
TEST_F(RunTest, NothingToRunStopsBeforeTheQuestion)
{
    struct Case {
        const char* name;
        QString new_name;
        bool empty_folder;
        std::vector<Kind> dialogs;
    };
    const Case cases[] = {
        {"folder without visible files", "trip", true, {}},
        {"failing preview shows only its error", "", false, {Kind::error}},
    };
    TempFolder empty;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        type("folder_var", text_of(c.empty_folder ? empty.path() : folder.path()));
        type("new_name_var", c.new_name);
        click("apply_btn");
        EXPECT_EQ(kinds(), c.dialogs);
        EXPECT_EQ(folder.names(), (Names{"a.jpg", "b.txt", "c"}));
    }
}

TEST_F(RunTest, AnsweringNoKeepsFilesPreviewAndPlan)
{
    plan_prefix("2024_");
    const QString lines = shown_text();
    const RenamePlan plan = app->held_plan();
    dialogs.answer_yes = false;

    click("apply_btn");
    EXPECT_EQ(kinds(), (std::vector{Kind::question}));
    EXPECT_EQ(folder.names(), (Names{"a.jpg", "b.txt", "c"}));
    EXPECT_EQ(shown_text(), lines);
    EXPECT_EQ(app->held_plan(), plan);
}

// Once a plan is held, Run carries it out even after the preview text, the new name and the folder
// field have all changed.
TEST_F(RunTest, CarriesOutTheHeldPlanNotTheChangedForm)
{
    TempFolder other;
    other.write("z.png");
    plan_prefix("2024_");
    // The area is written only: what the user types there carries no weight.
    widget<QPlainTextEdit>("preview_text")->setPlainText("[改名] a.jpg  ->  evil.jpg\n");
    type("new_name_var", "X_");
    // The trailing space checks that the form is read again, trimmed, only for the preview after
    // the run.
    type("folder_var", text_of(other.path()) + " ");

    click("apply_btn");
    ASSERT_EQ(kinds(), (std::vector{Kind::question, Kind::info}));
    // The question names the folder the held plan renames, not the field.
    EXPECT_EQ(dialogs.shown[0].message,
              "将对以下 3 个文件执行操作，源文件夹：\n" + text_of(folder.path()) + "\n\n是否继续？");
    EXPECT_EQ(folder.names(), (Names{"2024_a.jpg", "2024_b.txt", "2024_c"}));
    EXPECT_EQ(folder.read("2024_b.txt"), "bee");
    EXPECT_EQ(other.names(), (Names{"z.png"}));
    EXPECT_EQ(dialogs.shown[1].title, "完成");
    EXPECT_EQ(dialogs.shown[1].message, "操作完成，共处理：3 个文件");
    // The preview after the run is made from the form as it now stands.
    EXPECT_EQ(shown_text(), "[改名] z.png  ->  X_z.png\n");
    // So does Undo Run's question.
    dialogs.answer_yes = false;
    click("undo_btn");
    ASSERT_EQ(kinds(), (std::vector{Kind::question, Kind::info, Kind::question}));
    EXPECT_TRUE(dialogs.shown[2].message.endsWith("源文件夹：\n" + text_of(folder.path()) + "\n\n是否继续？"))
        << dialogs.shown[2].message.toStdString();
}

// After a run the window previews again, so the prefix shows doubled. With that plan held, the
// next Run carries it out; switching language in between does not drop it.
TEST_F(RunTest, PrefixRunThenPreviewShowsTheNextRunAndASecondRunAppliesIt)
{
    plan_prefix("2024_");
    click("apply_btn");
    EXPECT_EQ(folder.names(), (Names{"2024_a.jpg", "2024_b.txt", "2024_c"}));
    EXPECT_EQ(shown_text(),
              "[改名] 2024_a.jpg  ->  2024_2024_a.jpg\n[改名] 2024_b.txt  ->  2024_2024_b.txt\n"
              "[改名] 2024_c  ->  2024_2024_c\n");
    EXPECT_EQ(app->held_plan().size(), 3u);

    pick("lang_combo", lang_english);
    click("apply_btn");
    EXPECT_EQ(folder.names(), (Names{"2024_2024_a.jpg", "2024_2024_b.txt", "2024_2024_c"}));
    ASSERT_EQ(kinds(), (std::vector{Kind::question, Kind::info, Kind::question, Kind::info}));
    EXPECT_EQ(dialogs.shown[3].title, "Done");
    EXPECT_EQ(dialogs.shown[3].message, "Completed. Processed: 3 files");
}

// Copying keeps the sources. Because the targets now exist, the next preview numbers fresh copies
// with (1).
TEST_F(RunTest, CopyRunKeepsSourcesAndNextPreviewPlansNumberedCopies)
{
    TempFolder output;
    type("output_folder_var", text_of(output.path()));
    type("new_name_var", "trip");
    click("preview_btn");
    click("apply_btn");

    EXPECT_EQ(folder.names(), (Names{"a.jpg", "b.txt", "c"}));
    EXPECT_EQ(output.names(), (Names{"trip_1.jpg", "trip_2.txt", "trip_3"}));
    EXPECT_EQ(output.read("trip_2.txt"), "bee");
    EXPECT_EQ(shown_text(),
              "[复制] a.jpg  ->  trip_1(1).jpg\n[复制] b.txt  ->  trip_2(1).txt\n[复制] c  ->  trip_3(1)\n");
    EXPECT_EQ(kinds(), (std::vector{Kind::question, Kind::info}));
}

TEST_F(RunTest, EntryThatAppearedAtATargetFailsAndIsLeftAlone)
{
    enum class Planted { file, folder, dangling_link };
    struct Case {
        const char* name;
        Planted planted;
    };
    const Case cases[] = {
        {"file", Planted::file},
        {"folder", Planted::folder},
        {"dangling link", Planted::dangling_link},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder here;
        here.write("a.jpg", "ay");
        here.write("b.txt", "bee");
        const auto target = here / "2024_b.txt";
        type("folder_var", text_of(here.path()));
        if (c.planted == Planted::dangling_link) {
            // A dangling link leaves the name free for the plan.
            std::filesystem::create_symlink(here / "gone", target);
        }
        dialogs.shown.clear();
        plan_prefix("2024_");
        // The dangling link still leaves 2024_b.txt free, and this checks the plan took that name.
        ASSERT_EQ(app->held_plan().at(1).dst, target);

        // Planted after Preview, so the plan took the name as free.
        switch (c.planted) {
        case Planted::file: here.write("2024_b.txt", "someone else's"); break;
        case Planted::folder: std::filesystem::create_directory(target); break;
        case Planted::dangling_link: break;
        }
        click("apply_btn");

        ASSERT_EQ(kinds(), (std::vector{Kind::question, Kind::warning}));
        EXPECT_EQ(dialogs.shown[1].title, "部分失败");
        // The run never overwrites: a.jpg is done, b.txt fails with the system's "File exists",
        // and the planted entry is left as found.
        EXPECT_EQ(dialogs.shown[1].message, "成功：1\n失败：1\n\nb.txt -> 2024_b.txt 失败：File exists");
        EXPECT_EQ(here.read("2024_a.jpg"), "ay");
        EXPECT_EQ(here.read("b.txt"), "bee");
        switch (c.planted) {
        case Planted::file: EXPECT_EQ(here.read("2024_b.txt"), "someone else's"); break;
        case Planted::folder: EXPECT_TRUE(std::filesystem::is_empty(target)); break;
        case Planted::dangling_link:
            EXPECT_TRUE(std::filesystem::is_symlink(target));
            EXPECT_EQ(std::filesystem::read_symlink(target), here / "gone");
            break;
        }
    }
}

// A folder put where a planned file was, between Preview and Run, is not
// renamed: its item fails with the reason in the window's language.
TEST_F(RunTest, FolderInPlaceOfAPlannedFileFailsAsNoLongerAFile)
{
    plan_prefix("2024_");
    // The file is swapped for a folder of the same name after planning.
    std::filesystem::remove(folder / "b.txt");
    std::filesystem::create_directory(folder / "b.txt");

    click("apply_btn");

    ASSERT_EQ(kinds(), (std::vector{Kind::question, Kind::warning}));
    EXPECT_EQ(dialogs.shown[1].message, "成功：2\n失败：1\n\nb.txt -> 2024_b.txt 失败：已不是文件");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "b.txt"));
}

// Only the item whose source vanished fails; the others are still renamed.
TEST_F(RunTest, SourceRemovedBeforeRunFailsAndTheOthersAreDone)
{
    pick("lang_combo", lang_english);
    plan_prefix("2024_");
    std::filesystem::remove(folder / "b.txt");

    click("apply_btn");
    ASSERT_EQ(kinds(), (std::vector{Kind::question, Kind::warning}));
    EXPECT_EQ(dialogs.shown[1].title, "Partial failure");
    EXPECT_EQ(dialogs.shown[1].message,
              "Success: 2\nFailed: 1\n\nb.txt -> 2024_b.txt failed: No such file or directory");
    EXPECT_EQ(folder.names(), (Names{"2024_a.jpg", "2024_c"}));
}

// Twenty-five failures are counted in full, but the message lists only twenty: three header lines
// and then twenty lines in the plan's order, f100 to f119.
TEST_F(RunTest, TwentyFiveFailuresCountInFullAndListTwenty)
{
    TempFolder many;
    for (int i = 0; i < 25; ++i) {
        many.write("f" + std::to_string(100 + i) + ".txt");
    }
    type("folder_var", text_of(many.path()));
    pick("lang_combo", lang_english);
    plan_prefix("x_");
    // Every source is removed after planning, so each item fails.
    for (const auto& name : many.names()) {
        std::filesystem::remove(many / name);
    }

    click("apply_btn");
    ASSERT_EQ(kinds(), (std::vector{Kind::question, Kind::warning}));
    const QStringList lines = dialogs.shown[1].message.split('\n');
    ASSERT_EQ(lines.size(), 3 + 20);
    EXPECT_EQ(lines[0], "Success: 0");
    EXPECT_EQ(lines[1], "Failed: 25");
    EXPECT_EQ(lines[2], "");
    for (int i = 0; i < 20; ++i) {
        const QString name = QString("f%1.txt").arg(100 + i);
        EXPECT_EQ(lines[3 + i], name + " -> x_" + name + " failed: No such file or directory");
    }
}

TEST_F(RunTest, NameThatIsNotUtf8KeepsItsBytes)
{
    TempFolder raw;
    const std::string latin1_name = "caf\xe9.txt";
    raw.write(latin1_name, "raw");
    type("folder_var", text_of(raw.path()));
    plan_prefix("2024_");

    click("apply_btn");
    EXPECT_EQ(kinds(), (std::vector{Kind::question, Kind::info}));
    EXPECT_EQ(raw.names(), (Names{"2024_" + latin1_name}));
    EXPECT_EQ(raw.read("2024_" + latin1_name), "raw");
}

TEST_F(RunTest, FailingPreviewAfterRunShowsItsErrorFirstAndKeepsTheRunPlan)
{
    // Copies into the source folder itself: afterwards the folder holds twice
    // the files, and the two keywords no longer suffice.
    TempFolder two;
    two.write("a.jpg");
    two.write("b.jpg");
    type("folder_var", text_of(two.path()));
    type("output_folder_var", text_of(two.path()));
    // Two keywords name two files. After copying into the same folder there are four, so the
    // preview that follows the run is two keywords short (n = 2).
    type("new_name_var", "k1,k2");
    click("preview_btn");
    const QString lines = shown_text();
    const RenamePlan plan = app->held_plan();

    click("apply_btn");
    EXPECT_EQ(two.names(), (Names{"a.jpg", "b.jpg", "k1.jpg", "k2.jpg"}));
    // The automatic preview's error comes before the done message, and the run's plan and lines
    // stay.
    ASSERT_EQ(kinds(), (std::vector{Kind::question, Kind::error, Kind::info}));
    EXPECT_EQ(dialogs.shown[1].message, _t(lang_chinese, "err_missing_keywords", {{"n", "2"}}));
    EXPECT_EQ(dialogs.shown[2].message, "操作完成，共处理：2 个文件");
    EXPECT_EQ(shown_text(), lines);
    EXPECT_EQ(app->held_plan(), plan);
}

// A name or path of any length fits on a screen: the error box, the question
// and the failure lines show its middle elided, and keep both ends.
TEST_F(RunTest, LongNamesAndPathsAreShownElided)
{
    // Elided text stays short, holds an ellipsis, and keeps both the given start and the given
    // end.
    const auto expect_elided = [](const QString& text, const QString& start, const QString& end) {
        EXPECT_LT(text.size(), 1000) << text.left(200).toStdString();
        EXPECT_TRUE(text.contains(QChar(0x2026)));
        EXPECT_TRUE(text.contains(start));
        EXPECT_TRUE(text.contains(end));
    };
    {
        SCOPED_TRACE("a new name far past what the file system allows");
        use_mode("mode_prefix");
        type("new_name_var", QString(100'000, QLatin1Char('x')));
        click("preview_btn");
        ASSERT_EQ(kinds(), (std::vector{Kind::error}));
        expect_elided(dialogs.shown[0].message, "File name too long", "a.jpg");
    }
    {
        SCOPED_TRACE("a deep folder in the question");
        std::filesystem::path deep = folder.path();
        // Eight levels of 200 characters each make a path too long to show whole; the kept end
        // comes from the last level, made of 'h' ('a' + 7).
        for (int level = 0; level < 8; ++level) {
            deep /= std::string(200, static_cast<char>('a' + level));
        }
        std::filesystem::create_directories(deep);
        // Writes z.txt by its path relative to the fixture folder, since write takes a name inside
        // it.
        folder.write(std::filesystem::relative(deep / "z.txt", folder.path()).string(), "zed");
        dialogs.shown.clear();
        dialogs.answer_yes = false;
        type("new_name_var", "2024_");
        type("folder_var", text_of(deep));
        click("apply_btn");
        ASSERT_EQ(kinds(), (std::vector{Kind::question}));
        expect_elided(dialogs.shown[0].message, text_of(folder.path()), QString(100, QLatin1Char('h')));
    }
    {
        SCOPED_TRACE("a failure line with a long system text");
        RunReport report;
        // A 50,000-character system text still yields a short message that keeps the start of the
        // line.
        report.failures.push_back({folder / "a.jpg", folder / "2024_a.jpg", std::string(50'000, 'e')});
        expect_elided(partial_fail_message(report, "English"), "a.jpg -> 2024_a.jpg failed: eee", "eee");
    }
}

TEST(ElidedMiddle, KeepsShortTextsAndWholeCharacters)
{
    // A character outside the Basic Multilingual Plane takes two UTF-16 units, so a cut at a fixed
    // count could split it.
    const QString astral = QString::fromUcs4(U"\U0001F600");
    struct Case {
        const char* label;
        QString text;
    };
    // The leading "x" shifts where the surrogate pairs fall, so the cut meets a pair boundary
    // differently in the two astral rows.
    const Case cases[] = {
        {"short", "photo.jpg"},
        {"at the limit", QString(dialog_text_limit, QLatin1Char('a'))},
        {"one past", QString(dialog_text_limit + 1, QLatin1Char('a'))},
        {"astral characters only", astral.repeated(700)},
        {"astral, shifted by one", "x" + astral.repeated(700)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        const QString shown = elided_middle(row.text);
        // Text within the limit comes back unchanged.
        if (row.text.size() <= dialog_text_limit) {
            EXPECT_EQ(shown, row.text);
            continue;
        }
        EXPECT_LE(shown.size(), dialog_text_limit);
        EXPECT_EQ(shown.count(QChar(0x2026)), 1);
        // No replacement character, which would show that a pair had been broken.
        EXPECT_EQ(shown.toUcs4().count(0xFFFD), 0);
        // Every high surrogate must be followed by a low one, and every low one preceded by a high
        // one.
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const bool paired = shown.at(i).isHighSurrogate()
                                    ? i + 1 < shown.size() && shown.at(i + 1).isLowSurrogate()
                                    : !shown.at(i).isLowSurrogate() || (i > 0 && shown.at(i - 1).isHighSurrogate());
            EXPECT_TRUE(paired) << "lone surrogate at " << i;
        }
        // What precedes the ellipsis is a prefix of the text, and what follows it is a suffix.
        EXPECT_TRUE(row.text.startsWith(shown.left(shown.indexOf(QChar(0x2026)))));
        EXPECT_TRUE(row.text.endsWith(shown.mid(shown.indexOf(QChar(0x2026)) + 1)));
    }
}

}  // namespace
}  // namespace zolvane::testing
