/*
 * Drives the main window through its Preview button and checks what each press leaves behind: the
 * text in the preview area, the plan the app holds, and any dialog the fake dialog recorder
 * caught. Each test fills the form through the fixture's helpers, which find widgets by object
 * name. It presses preview_btn, or apply_btn in the date tests, then compares against literal
 * expected text in English or Chinese. PreviewTest seeds a temporary folder with three files, so
 * most cases start from the same three items. Table-driven tests run every row on one window, so
 * each row sets every field it relies on before pressing.
 */
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>

#include "planning/rename_plan.h"
#include "tests/support/temp_folder.h"
#include "tests/window/window_fixture.h"
#include "window/catalogue.h"
#include "window/path_text.h"

namespace zolvane::testing {
namespace {

// The folder holds b.txt, a.jpg and c. They are written out of name order and one has no
// extension, so the ordering and the extension handling show in every expected line.
class PreviewTest : public WindowTest {
protected:
    PreviewTest()
    {
        folder.write("b.txt");
        folder.write("a.jpg");
        folder.write("c");
    }

    // Chooses the language by the text its drop-down shows; the tests pass lang_english or
    // lang_chinese.
    void use_language(const QString& lang) { pick("lang_combo", lang); }
    // Types the folder through text_of, the same helper the tests use to build expected paths
    // inside messages.
    void use_folder(const std::filesystem::path& path) { type("folder_var", text_of(path)); }

    // Every expected preview line ends in a newline, the last one included.
    QString shown_text() const { return widget<QPlainTextEdit>("preview_text")->toPlainText(); }

    // Written once in the constructor and only read by the tests in this file.
    TempFolder folder;
};

// The window's starting mode numbers the files trip_1, trip_2, trip_3 in name order and keeps each
// extension. An output folder turns the tag into COPY and moves only the targets' folder.
TEST_F(PreviewTest, ShowsOneLinePerItemWithTagAndNamesOnly)
{
    TempFolder output;
    struct Case {
        QString lang;
        bool copy;
        QString expected;
    };
    const Case cases[] = {
        {lang_english, false,
         "[RENAME] a.jpg  ->  trip_1.jpg\n[RENAME] b.txt  ->  trip_2.txt\n[RENAME] c  ->  trip_3\n"},
        {lang_chinese, false, "[改名] a.jpg  ->  trip_1.jpg\n[改名] b.txt  ->  trip_2.txt\n[改名] c  ->  trip_3\n"},
        {lang_english, true, "[COPY] a.jpg  ->  trip_1.jpg\n[COPY] b.txt  ->  trip_2.txt\n[COPY] c  ->  trip_3\n"},
        {lang_chinese, true, "[复制] a.jpg  ->  trip_1.jpg\n[复制] b.txt  ->  trip_2.txt\n[复制] c  ->  trip_3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang.toStdString() + (c.copy ? " copy" : " rename"));
        use_language(c.lang);
        use_folder(folder.path());
        // An empty output folder means rename in place. It is typed on every row because the rows
        // share one window, and a copy row would otherwise leave its folder set for the next.
        type("output_folder_var", c.copy ? text_of(output.path()) : QString());
        type("new_name_var", "trip");
        click("preview_btn");
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_EQ(shown_text(), c.expected);
        // ASSERT rather than EXPECT, so the indexing below never runs past a shorter plan.
        ASSERT_EQ(app->held_plan().size(), 3u);
        EXPECT_EQ(app->held_plan()[0].src, folder / "a.jpg");
        // The target's name is trip_1.jpg either way; only its folder depends on copy.
        EXPECT_EQ(app->held_plan()[0].dst, (c.copy ? output.path() : folder.path()) / "trip_1.jpg");
    }
}

// Each settings error raises exactly one error dialog, with its title and message taken from the
// catalogue in the current language. No row leaves a plan or preview lines.
TEST_F(PreviewTest, SettingsErrorsShowTheirMessageInTheCurrentLanguage)
{
    // files uses the fixture folder, blank types only spaces, and missing names a path inside it
    // that is never created.
    enum class Folder { files, blank, missing };
    struct Case {
        const char* name;
        Folder source;
        const char* mode;
        QString new_name;
        QString old_text;
        QString scope_chars;
        QString new_format;
        bool missing_output;
        // Catalogue key of the expected message.
        const char* key;
        // Empty when the message has no placeholder; otherwise the placeholder that value fills.
        std::string_view placeholder;
        // Worked rows: "x,y" gives two keywords for three files, so n is 1. "png,gif" gives two
        // formats for three files, again 1. "x/" put before a.jpg, the first file by name, yields
        // the invalid name x/a.jpg.
        QString value;
    };
    // One row per line, as a table reads.
    // clang-format off
    const Case cases[] = {
        {"no folder chosen", Folder::blank, "mode_prefix", "x", "", "", "", false, "err_invalid_folder", {}, {}},
        {"folder that does not exist", Folder::missing, "mode_prefix", "x", "", "", "", false,
         "err_invalid_folder", {}, {}},
        {"output folder that does not exist", Folder::files, "mode_prefix", "x", "", "", "", true,
         "err_invalid_output_folder", {}, {}},
        {"blank new name", Folder::files, "mode_replace_all", "   ", "", "", "", false, "err_missing_new_name", {}, {}},
        {"one keyword short", Folder::files, "mode_replace_all", "x,y", "", "", "", false, "err_missing_keywords",
         "n", "1"},
        {"one format short", Folder::files, "mode_replace_all", "trip", "", "", "png,gif", false,
         "err_missing_formats", "n", "1"},
        {"blank text to replace", Folder::files, "mode_partial", "x", " ", "", "", false, "err_missing_old_text", {},
         {}},
        // The scope count is read before the planner runs, also while the
        // partial row is hidden and whatever else is wrong.
        {"scope count with letters, row hidden", Folder::files, "mode_replace_all", "trip", "", "abc", "", false,
         "err_scope_int", {}, {}},
        {"scope count read before the folder", Folder::blank, "mode_replace_all", "trip", "", "abc", "", false,
         "err_scope_int", {}, {}},
        {"full-width minus", Folder::files, "mode_partial", "x", "a", "－5", "", false, "err_scope_int", {}, {}},
        {"negative scope count", Folder::files, "mode_partial", "x", "a", "-5", "", false, "err_scope_negative", {},
         {}},
        {"name with a folder separator", Folder::files, "mode_prefix", "x/", "", "", "", false, "err_invalid_name",
         "name", "x/a.jpg"},
    };
    // clang-format on
    for (const QString& lang : {lang_chinese, lang_english}) {
        use_language(lang);
        for (const Case& c : cases) {
            SCOPED_TRACE(lang.toStdString() + ": " + c.name);
            // The folder is set anew on every row, since a blank or missing folder from the row
            // before would otherwise carry over.
            switch (c.source) {
            case Folder::files: use_folder(folder.path()); break;
            case Folder::blank: type("folder_var", "  "); break;
            case Folder::missing: use_folder(folder / "nowhere"); break;
            }
            use_mode(c.mode);
            type("new_name_var", c.new_name);
            type("old_text_var", c.old_text);
            type("scope_chars_var", c.scope_chars);
            type("new_format_var", c.new_format);
            // Cleared on every row but the one that needs a missing output folder, so that row's
            // value never leaks into the next.
            type("output_folder_var", c.missing_output ? text_of(folder / "nowhere") : QString());
            // Cleared just before the press, so the count below covers this press only.
            dialogs.shown.clear();

            click("preview_btn");
            ASSERT_EQ(dialogs.shown.size(), 1u);
            EXPECT_EQ(dialogs.shown[0].kind, FakeDialogs::Kind::error);
            EXPECT_EQ(dialogs.shown[0].title, _t(lang, "error_title"));
            // Rows with no placeholder compare against the bare catalogue text.
            if (c.placeholder.empty()) {
                EXPECT_EQ(dialogs.shown[0].message, _t(lang, c.key));
            } else {
                EXPECT_EQ(dialogs.shown[0].message, _t(lang, c.key, {{c.placeholder, c.value}}));
            }
        }
    }
    // Every press in the test failed, so no plan was ever taken and the preview area was never
    // written.
    EXPECT_TRUE(app->held_plan().empty());
    EXPECT_TRUE(shown_text().isEmpty());
}

TEST_F(PreviewTest, PreviewFollowsTheFileFilter)
{
    struct Case {
        QString lang;
        QString filter;
        QString expected;  // the preview, or the error's message
        bool refused;
    };
    const Case cases[] = {
        {lang_english, "*.JPG; *.txt", "[RENAME] a.jpg  ->  trip_1.jpg\n[RENAME] b.txt  ->  trip_2.txt\n", false},
        {lang_chinese, "!*.jpg", "[改名] b.txt  ->  trip_1.txt\n[改名] c  ->  trip_2\n", false},
        {lang_english, "*.heic", "(No files found in this folder)\n", false},
        {lang_chinese, "*.heic", "(该文件夹下没有可处理的文件)\n", false},
        {lang_english, "*.jpg;!", "The file filter is not valid: \"!\"", true},
        {lang_chinese, "*.jpg;!", "文件筛选无效：\"!\"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang.toStdString() + ": " + c.filter.toStdString());
        use_language(c.lang);
        use_folder(folder.path());
        type("new_name_var", "trip");
        type("files_filter_var", c.filter);
        // Cleared so a refused row counts only its own dialog.
        dialogs.shown.clear();

        click("preview_btn");
        if (c.refused) {
            ASSERT_EQ(dialogs.shown.size(), 1u);
            EXPECT_EQ(dialogs.shown[0].kind, FakeDialogs::Kind::error);
            EXPECT_EQ(dialogs.shown[0].message, c.expected);
            EXPECT_TRUE(app->held_plan().empty());
        } else {
            EXPECT_TRUE(dialogs.shown.empty());
            EXPECT_EQ(shown_text(), c.expected);
        }
    }
}

// A name of any length takes a few lines, as every other text of a dialog
// does: the middle gives way, the message around it stays whole.
TEST_F(PreviewTest, LongInvalidNameIsShortenedInTheMiddle)
{
    // Over 100,000 characters. The x/ makes the name invalid, and the length forces the message to
    // elide it.
    const QString prefix = "x/" + QString(100'000, QLatin1Char('y'));
    for (const QString& lang : {lang_chinese, lang_english}) {
        SCOPED_TRACE(lang.toStdString());
        use_language(lang);
        use_folder(folder.path());
        use_mode("mode_prefix");
        type("new_name_var", prefix);
        dialogs.shown.clear();

        click("preview_btn");

        ASSERT_EQ(dialogs.shown.size(), 1u);
        // The name shown is prefix plus the first file, a.jpg, cut to dialog_text_limit L: L/2
        // characters from the start, the ellipsis U+2026, then L - L/2 - 1 from the end, for
        // exactly L in all. With L = 9 that is 4 + 1 + 4.
        const QString expected_name = prefix.left(dialog_text_limit / 2) + QChar(0x2026) +
                                      (prefix + "a.jpg").right(dialog_text_limit - dialog_text_limit / 2 - 1);
        EXPECT_EQ(dialogs.shown[0].message, _t(lang, "err_invalid_name", {{"name", expected_name}}));
    }
}

// Pins the whole English text of err_invalid_name, which the other tests compare only through _t.
TEST_F(PreviewTest, InvalidNameMessageReadsInFull)
{
    use_language(lang_english);
    use_folder(folder.path());
    use_mode("mode_prefix");
    type("new_name_var", "x/");
    click("preview_btn");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message,
              "Invalid new name: x/a.jpg. A file name cannot be empty, \".\" or \"..\", or contain a folder "
              "separator.");
}

// An error raised by the file system reaches the dialog as its own text, not as a catalogue
// message.
TEST_F(PreviewTest, FileSystemFailureIsShownAsItComes)
{
    // A name longer than the file system allows fails the existence test.
    const std::string long_prefix(300, 'x');
    use_folder(folder.path());
    use_mode("mode_prefix");
    type("new_name_var", QString::fromStdString(long_prefix));

    QString expected;
    // Builds the same plan directly to learn the system's wording on this platform, so the
    // expected text is not hard-coded.
    try {
        (void)build_rename_plan(folder.path(), "前面追加", long_prefix, "", true, "全部", std::nullopt, std::nullopt,
                                "");
    } catch (const FileSystemError& failure) {
        expected = QString::fromUtf8(failure.what());
    }
    // Guards against the direct call succeeding, which would leave nothing to compare.
    ASSERT_FALSE(expected.isEmpty());
    // Confirms the failure is the length one and not some other error.
    ASSERT_TRUE(expected.contains("File name too long")) << expected.toStdString();

    click("preview_btn");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, FakeDialogs::Kind::error);
    EXPECT_EQ(dialogs.shown[0].message, expected);
}

// Hidden files, subfolders and dangling links are not items, so this folder holds nothing to plan.
// Even a blank new name, an error elsewhere, gives the no-files text here rather than a dialog.
TEST_F(PreviewTest, FolderWithoutVisibleFilesShowsNoFilesTextWithoutDialog)
{
    TempFolder quiet;
    quiet.write(".hidden");
    std::filesystem::create_directory(quiet / "sub");
    // The link points at a name that is never created, so it dangles.
    std::filesystem::create_symlink(quiet / "gone", quiet / "dangling");

    struct Case {
        QString lang;
        QString new_name;
    };
    const Case cases[] = {{lang_chinese, "trip"}, {lang_english, "trip"}, {lang_chinese, ""}, {lang_english, "  "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang.toStdString() + " '" + c.new_name.toStdString() + "'");
        // A plan held from before must give way to the empty one.
        use_folder(folder.path());
        type("new_name_var", "trip");
        click("preview_btn");
        ASSERT_FALSE(app->held_plan().empty());

        // Switched after the first press, so the no-files text that follows is read in the row's
        // language.
        use_language(c.lang);
        use_folder(quiet.path());
        type("new_name_var", c.new_name);
        click("preview_btn");
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_TRUE(app->held_plan().empty());
        EXPECT_EQ(shown_text(), _t(c.lang, "no_files"));
    }
    // The last row is English, so the English text is what remains.
    EXPECT_EQ(shown_text(), "(No files found in this folder)\n");
}

// A press that fails on settings leaves the lines and the plan from the press before untouched.
TEST_F(PreviewTest, FailingPreviewKeepsTheEarlierLinesAndPlan)
{
    use_folder(folder.path());
    use_mode("mode_prefix");
    type("new_name_var", "2024_");
    click("preview_btn");
    const QString lines = shown_text();
    const RenamePlan plan = app->held_plan();
    ASSERT_EQ(plan.size(), 3u);

    // In prefix mode, with files present, an empty new name is an error.
    type("new_name_var", "");
    click("preview_btn");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(shown_text(), lines);
    EXPECT_EQ(app->held_plan(), plan);
}

TEST_F(PreviewTest, ClearDropsThePlanAndTheLinesWithoutDialog)
{
    use_folder(folder.path());
    type("new_name_var", "trip");
    click("preview_btn");
    ASSERT_FALSE(app->held_plan().empty());

    click("clear_btn");
    EXPECT_TRUE(app->held_plan().empty());
    EXPECT_TRUE(shown_text().isEmpty());
    EXPECT_TRUE(dialogs.shown.empty());
}

// Form edits, a language switch and the browse dialog do not rebuild or drop the held plan or its
// lines; only a press that plans does.
TEST_F(PreviewTest, EditingTheFormKeepsPlanAndLines)
{
    use_folder(folder.path());
    type("new_name_var", "trip");
    click("preview_btn");
    const QString lines = shown_text();
    const RenamePlan plan = app->held_plan();

    type("new_name_var", "other");
    type("folder_var", "/elsewhere");
    use_mode("mode_partial");
    // Picked by its text in the language current at that moment, since the switch comes after.
    pick("scope_combo", _t(lang(), "scope_middle"));
    use_language(lang_english);
    // The fake folder dialog answers browse_btn with this path.
    dialogs.folder_answer = "/chosen";
    click("browse_btn");

    EXPECT_EQ(shown_text(), lines);
    EXPECT_EQ(app->held_plan(), plan);
}

#ifndef _WIN32
// Names on Windows are UTF-16 text: none is a byte string that is not UTF-8.
TEST_F(PreviewTest, NameThatIsNotUtf8IsShownReadablyAndPlannedByItsBytes)
{
    TempFolder raw;
    // The byte after "caf" is not valid UTF-8 on its own.
    const std::string latin1_name = "caf\xe9.txt";
    raw.write(latin1_name);
    use_folder(raw.path());
    use_mode("mode_prefix");
    type("new_name_var", "2024_");
    click("preview_btn");

    ASSERT_EQ(app->held_plan().size(), 1u);
    // The plan keeps the native byte names, so a run acts on the file as it sits on disk.
    EXPECT_EQ(app->held_plan()[0].src.filename().native(), latin1_name);
    EXPECT_EQ(app->held_plan()[0].dst.filename().native(), "2024_" + latin1_name);
    // Only the readable parts are checked; how the odd byte itself is displayed is left open.
    EXPECT_TRUE(shown_text().startsWith("[改名] caf"));
    EXPECT_TRUE(shown_text().contains("  ->  2024_caf"));
}
#endif

// The Order drop-down decides which file gets which number: its entries in
// both languages, and the preview following each choice.
TEST_F(PreviewTest, FollowsTheChosenOrder)
{
    // Names and times disagree. By name the order is IMG_1, IMG_10, IMG_2; naturally it is 1, 2,
    // 10; by modification time it is IMG_2, IMG_10, IMG_1, each 300 seconds apart.
    TempFolder scans;
    scans.write("IMG_10.jpg");
    scans.write("IMG_2.jpg");
    scans.write("IMG_1.jpg");
    scans.set_modified("IMG_2.jpg", 1'700'000'000);
    scans.set_modified("IMG_10.jpg", 1'700'000'300);
    scans.set_modified("IMG_1.jpg", 1'700'000'600);
    struct Case {
        QString lang;
        const char* entry;
        QString shown;  // the entry as the drop-down shows it
        QString expected;
    };
    const Case cases[] = {
        {lang_english, "order_name", "Name",
         "[RENAME] IMG_1.jpg  ->  trip_1.jpg\n[RENAME] IMG_10.jpg  ->  trip_2.jpg\n[RENAME] IMG_2.jpg  ->  "
         "trip_3.jpg\n"},
        {lang_english, "order_natural", "Natural (2 before 10)",
         "[RENAME] IMG_1.jpg  ->  trip_1.jpg\n[RENAME] IMG_2.jpg  ->  trip_2.jpg\n[RENAME] IMG_10.jpg  ->  "
         "trip_3.jpg\n"},
        {lang_chinese, "order_natural", "自然顺序（2 在 10 前）",
         "[改名] IMG_1.jpg  ->  trip_1.jpg\n[改名] IMG_2.jpg  ->  trip_2.jpg\n[改名] IMG_10.jpg  ->  trip_3.jpg\n"},
        {lang_chinese, "order_modified", "修改时间",
         "[改名] IMG_2.jpg  ->  trip_1.jpg\n[改名] IMG_10.jpg  ->  trip_2.jpg\n[改名] IMG_1.jpg  ->  trip_3.jpg\n"},
        {lang_chinese, "order_name", "名称",
         "[改名] IMG_1.jpg  ->  trip_1.jpg\n[改名] IMG_10.jpg  ->  trip_2.jpg\n[改名] IMG_2.jpg  ->  trip_3.jpg\n"},
    };
    // The drop-down starts on Name, shown in Chinese, the window's starting language.
    EXPECT_EQ(widget<QComboBox>("order_combo")->currentText(), "名称");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        use_language(c.lang);
        EXPECT_EQ(widget<QLabel>("order_label")->text(), c.lang == lang_english ? "Order:" : "排序：");
        // pick matches the shown text, so each row first checks that the catalogue gives that text
        // for the entry.
        EXPECT_EQ(_t(c.lang, c.entry), c.shown);
        pick("order_combo", c.shown);
        use_folder(scans.path());
        type("new_name_var", "trip");
        click("preview_btn");
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_EQ(shown_text(), c.expected);
    }
    // The choice is kept as a key: the other language shows the same entry.
    use_language(lang_english);
    EXPECT_EQ(widget<QComboBox>("order_combo")->currentText(), "Name");
}

// By date taken: the Date format row shows in this mode only; each photo is
// named by its moment, and a line whose date is only the date modified says
// so, in both languages.
TEST_F(PreviewTest, DateModeNamesByTheMomentTakenAndMarksTheFallBacks)
{
    TempFolder photos;
    std::filesystem::copy_file(std::filesystem::path(ZOLVANE_PHOTO_FIXTURES) / "jpeg_taken.jpg",
                               photos / "IMG_4031.JPG");
    // A text file has no date inside, so its name falls back to its modification time.
    photos.write("notes.txt", "no date inside");
    constexpr std::int64_t modified = 1'700'000'000;
    photos.set_modified("notes.txt", modified);
    // The expected fallback is the same instant formatted in the host's local time, so the test
    // passes in any time zone.
    std::tm local{};
    const auto seconds = static_cast<std::time_t>(modified);
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    char stamp[32];
    // %Y-%m-%d %H.%M.%S gives the same layout as the combo's default yyyy-MM-dd HH.mm.ss.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M.%S", &local);

    EXPECT_FALSE(widget<QFrame>("date_frame")->isVisible());
    pick("mode_combo", "按拍摄日期");
    EXPECT_TRUE(widget<QFrame>("date_frame")->isVisible());
    EXPECT_EQ(widget<QLabel>("date_format_label")->text(), "日期格式：");
    EXPECT_EQ(widget<QComboBox>("date_format_combo")->currentText(), "yyyy-MM-dd HH.mm.ss");
    use_folder(photos.path());
    click("preview_btn");
    EXPECT_TRUE(dialogs.shown.empty());
    // The JPEG is named by its time taken. The text file's line carries a marker saying its date
    // is the date modified.
    EXPECT_EQ(shown_text(), "[改名] IMG_4031.JPG  ->  2024-05-01 14.03.22.JPG\n[改名] notes.txt  ->  " +
                                QString::fromUtf8(stamp) + ".txt  （修改时间）\n");

    use_language(lang_english);
    type("date_format_var", "yyyyMMdd_HHmmss");
    // In this mode the new name goes before the date, as "Trip 20240501_140322" shows.
    type("new_name_var", "Trip ");
    click("preview_btn");
    EXPECT_EQ(shown_text().split('\n').first(), "[RENAME] IMG_4031.JPG  ->  Trip 20240501_140322.JPG");
    EXPECT_TRUE(shown_text().split('\n')[1].endsWith(".txt  (date modified)"));

    // The slash would become a folder separator, so this format is refused.
    type("date_format_var", "yyyy/MM/dd");
    click("preview_btn");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message, "Date format cannot be used in a file name");

    // Leaving date mode hides the Date format row again.
    pick("mode_combo", "Prefix");
    EXPECT_FALSE(widget<QFrame>("date_frame")->isVisible());
}

// A burst of one second is numbered in the order it was shot, whatever the
// names' order; run again over the named folder, nothing is planned and the
// preview says how many keep their names; a new photo of that second, shot
// before the others, is given the next free number and the others stay.
TEST_F(PreviewTest, ASecondRunByDateNamesOnlyTheNewPhotos)
{
    const std::filesystem::path fixtures(ZOLVANE_PHOTO_FIXTURES);
    TempFolder photos;
    // Copied so that name order and the expected order differ: the lines put IMG_2 first, then
    // IMG_3, then IMG_1.
    std::filesystem::copy_file(fixtures / "burst_300.jpg", photos / "IMG_1.jpg");
    std::filesystem::copy_file(fixtures / "burst_100.jpg", photos / "IMG_2.jpg");
    std::filesystem::copy_file(fixtures / "burst_200.jpg", photos / "IMG_3.jpg");
    pick("mode_combo", "按拍摄日期");
    use_folder(photos.path());
    click("preview_btn");
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(shown_text(),
              "[改名] IMG_2.jpg  ->  2022-08-09 10.11.12.jpg\n"
              "[改名] IMG_3.jpg  ->  2022-08-09 10.11.12(1).jpg\n"
              "[改名] IMG_1.jpg  ->  2022-08-09 10.11.12(2).jpg\n");
    // Run carries out the held plan and then previews again; every photo already has its name, so
    // only the count remains.
    click("apply_btn");
    const std::vector<std::string> named = {"2022-08-09 10.11.12(1).jpg", "2022-08-09 10.11.12(2).jpg",
                                            "2022-08-09 10.11.12.jpg"};
    ASSERT_EQ(photos.names(), named);
    EXPECT_EQ(shown_text(), "（3 个文件名称不变）\n");

    dialogs.shown.clear();
    // A second run finds nothing to change, so it asks no question and shows no dialog.
    click("apply_btn");
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(shown_text(), "（3 个文件名称不变）\n");
    EXPECT_EQ(photos.names(), named);

    // The late photo is given (3), the next free number, and the three names already taken stay as
    // they are.
    std::filesystem::copy_file(fixtures / "burst_050.jpg", photos / "IMG_4.jpg");
    click("preview_btn");
    EXPECT_EQ(shown_text(), "[改名] IMG_4.jpg  ->  2022-08-09 10.11.12(3).jpg\n（3 个文件名称不变）\n");
    click("apply_btn");
    // The question counts only the one file that changes.
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown[0].message,
              "将对以下 1 个文件执行操作，源文件夹：\n" + text_of(photos.path()) + "\n\n是否继续？");
    EXPECT_EQ(photos.names(), (std::vector<std::string>{"2022-08-09 10.11.12(1).jpg", "2022-08-09 10.11.12(2).jpg",
                                                        "2022-08-09 10.11.12(3).jpg", "2022-08-09 10.11.12.jpg"}));
    use_language(lang_english);
    click("preview_btn");
    EXPECT_EQ(shown_text(), "(4 files keep their names)\n");
}

// The box decides whether the text to replace is a pattern, and a pattern's
// failures read in the window's language with PCRE2's reason or the name.
TEST_F(PreviewTest, APatternFollowsItsBoxAndItsFailuresReadInEitherLanguage)
{
    TempFolder runaway;
    // Sixty a's followed by "!" never match (a+)+$, and the nested quantifier tries very many
    // splits before failing. The app reports this as taking too long on that file.
    const std::string runaway_name = std::string(60, 'a') + "!.txt";
    runaway.write(runaway_name);
    use_folder(folder.path());
    use_mode("mode_partial");
    type("new_name_var", "[$1]");
    type("old_text_var", "([ab])");
    click("preview_btn");
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(app->held_plan().size(), 3u);  // the literal text is in no name

    // With the box checked, ([ab]) captures the first a or b, and $1 puts it back in brackets. c
    // has neither letter and drops out, leaving two items.
    widget<QCheckBox>("regex_chk")->click();
    click("preview_btn");
    EXPECT_TRUE(dialogs.shown.empty());
    ASSERT_EQ(app->held_plan().size(), 2u);
    EXPECT_EQ(app->held_plan()[0].dst, folder / "[a].jpg");
    EXPECT_EQ(app->held_plan()[1].dst, folder / "[b].txt");

    struct Case {
        QString lang;
        std::filesystem::path folder;
        const char* pattern;
        QString message;
    };
    // The reason after the colon is PCRE2's own and stays in English in both languages.
    const Case cases[] = {
        {lang_english, folder.path(), "(", "The pattern is not valid: missing closing parenthesis at offset 1"},
        {lang_chinese, folder.path(), "(", "正则表达式无效：missing closing parenthesis at offset 1"},
        {lang_english, runaway.path(), "(a+)+$",
         QString::fromStdString("The pattern takes too long on " + runaway_name)},
        {lang_chinese, runaway.path(), "(a+)+$",
         QString::fromStdString("正则表达式在 " + runaway_name + " 上耗时过长")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang.toStdString() + ": " + c.pattern);
        use_language(c.lang);
        use_folder(c.folder);
        type("old_text_var", c.pattern);
        dialogs.shown.clear();
        click("preview_btn");
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, FakeDialogs::Kind::error);
        EXPECT_EQ(dialogs.shown[0].message, c.message);
    }
}
// A name that changes only in case is planned as it is asked for, whether or
// not the folder tells such names apart.
TEST_F(PreviewTest, CaseModeFollowsItsChoicesAndLeavesTheNewNameOut)
{
    // In case mode the new name field is ignored, so the invalid a/b typed here raises no error.
    TempFolder files{file("DSC_0412.JPG"), file("straße don't.txt"), file("notes")};
    use_folder(files.path());
    type("new_name_var", "a/b");
    pick("mode_combo", "改变大小写");
    click("preview_btn");
    EXPECT_TRUE(dialogs.shown.empty());
    // Lower case with the extension unchanged: only DSC_0412.JPG changes, and the other two are
    // counted as keeping their names.
    EXPECT_EQ(shown_text(), "[改名] DSC_0412.JPG  ->  dsc_0412.JPG\n（2 个文件名称不变）\n");

    // Title case starts a word after a space, not after an apostrophe: "don't" becomes "Don't".
    pick("case_combo", "每词首字母大写");
    pick("ext_case_combo", "大写");
    click("preview_btn");
    EXPECT_EQ(shown_text(),
              "[改名] DSC_0412.JPG  ->  Dsc_0412.JPG\n[改名] notes  ->  Notes\n"
              "[改名] straße don't.txt  ->  Straße Don't.TXT\n");

    use_language(lang_english);
    // Upper case turns ß into SS, so that name grows by one character. DSC_0412.JPG is already
    // upper case and keeps its name.
    pick("case_combo", "UPPER CASE");
    pick("ext_case_combo", "unchanged");
    click("preview_btn");
    EXPECT_EQ(shown_text(),
              "[RENAME] notes  ->  NOTES\n[RENAME] straße don't.txt  ->  STRASSE DON'T.txt\n"
              "(1 files keep their names)\n");
    // Preview alone never touches the files.
    EXPECT_EQ(files.names(), (std::vector<std::string>{"DSC_0412.JPG", "notes", "straße don't.txt"}));
}

}  // namespace
}  // namespace zolvane::testing
