/*
 * Checks plan_renames through one helper, outcome. It turns a Settings record into RenameSettings,
 * runs the planner, and flattens the plan to "old>new" lines plus a count of files that keep their
 * names, or to the text of the exception thrown. Each test builds a temporary folder, plans once
 * or several times and compares the lines. Files are renamed only where a test applies a plan
 * itself with std::filesystem::rename and then plans again. Moments come from a map lookup, never
 * from the files' metadata.
 */
#include "planning/rename_plan.h"

#include <fstream>
#include <map>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace zolvane {
namespace {

using namespace zolvane::testing;

// Short names for each Mode, so the case tables read as plain settings.
constexpr Mode replace_all = Mode::replace_all;
constexpr Mode prefix = Mode::prefix;
constexpr Mode suffix = Mode::suffix;
constexpr Mode partial = Mode::partial;
constexpr Mode by_date = Mode::date;
constexpr Mode letter_case = Mode::letter_case;

// Holds the defaults most cases share. Designated initializers in the tables must name these
// fields in declaration order.
struct Settings {
    Mode mode = replace_all;
    std::string new_name{};
    std::string old_text{};
    bool case_sensitive = true;
    Scope scope = Scope::all;
    std::optional<std::int64_t> count{};
    bool to_output = false;
    std::string format{};
    planning::ListingOrder order = planning::ListingOrder::name;
    std::string date_format = std::string(planning::default_date_format);
    // Each file's moment by its name, as a photo's metadata would give it;
    // or by what the file holds, where the moment must follow a renamed file.
    std::map<std::string, base::TakenTime> moments{};
    bool moments_by_contents = false;
    std::string filter{};
    NameCase name_case = NameCase::lower;
    ExtensionCase extension_case = ExtensionCase::keep;
};

std::string contents_of(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "src>dst" per item, names only, then "kept:n" where n files keep their
// names; or the failure's text.
std::vector<std::string> outcome(const std::filesystem::path& folder, const Settings& s,
                                 const std::optional<std::filesystem::path>& output = {})
{
    try {
        // C++ requires designated initializers in the order RenameSettings declares its fields.
        const RenameSettings settings{
            .folder = folder,
            .mode = s.mode,
            .new_name = s.new_name,
            .old_text = s.old_text,
            .case_sensitive = s.case_sensitive,
            .scope = s.scope,
            .scope_chars = s.count,
            .output_folder = output,
            .new_format = s.format,
            .order = s.order,
            .dates = {s.date_format,
                      [&s](const std::filesystem::path& file) {
                          // A file missing from the map yields a default-constructed TakenTime
                          // rather than an error.
                          const auto found =
                              s.moments.find(s.moments_by_contents ? contents_of(file) : utf8_name(file));
                          return found != s.moments.end() ? found->second : base::TakenTime{};
                      }},
            .files_filter = s.filter,
            .name_case = s.name_case,
            .extension_case = s.extension_case,
        };
        const auto plan = plan_renames(settings);
        std::vector<std::string> lines;
        // Copies land in the output folder and renames stay in the source folder, and every item
        // is checked against that before its line is recorded.
        const auto target_folder = output ? *output : folder;
        for (const auto& item : plan) {
            EXPECT_EQ(item.op, output ? Op::copy : Op::rename);
            EXPECT_EQ(item.src.parent_path(), folder);
            EXPECT_EQ(item.dst.parent_path(), target_folder);
            lines.push_back(utf8_name(item.src) + ">" + utf8_name(item.dst));
        }
        // Kept files have no item of their own, only this count, so a plan where every file keeps
        // its name returns just "kept:n".
        if (plan.unchanged() != 0) lines.push_back("kept:" + std::to_string(plan.unchanged()));
        return lines;
    } catch (const std::exception& e) {
        // Failures come back as one line holding what(), such as "missing_keywords:1", so a table
        // can expect an error where it would otherwise expect names.
        return {e.what()};
    }
}

using Lines = std::vector<std::string>;

TEST(BuildPlan, FormsTheNamesOfEveryMode)
{
    // Keywords name the files one each in listing order; surplus keywords go unused and a
    // shortfall is reported by its size, so two keywords for three files give missing_keywords:1.
    // Text without two non-blank keywords, such as "trip," or ",,", is a base name that gets
    // numbered. Formats are appended as an extra extension with blank entries skipped, and a short
    // format list is reported before short keywords.
    struct Case {
        const char* what;
        Settings settings;
        Lines result;
    } cases[] = {
        {"numbered", {.new_name = "trip"}, {"a.jpg>trip_1.jpg", "b.txt>trip_2.txt", "c>trip_3"}},
        {"base trimmed", {.new_name = " trip "}, {"a.jpg>trip_1.jpg", "b.txt>trip_2.txt", "c>trip_3"}},
        {"one keyword and a comma", {.new_name = "trip,"}, {"a.jpg>trip_1.jpg", "b.txt>trip_2.txt", "c>trip_3"}},
        {"keywords", {.new_name = "x, y, z"}, {"a.jpg>x.jpg", "b.txt>y.txt", "c>z"}},
        {"surplus keywords", {.new_name = "x,y,z,w"}, {"a.jpg>x.jpg", "b.txt>y.txt", "c>z"}},
        {"equal keywords", {.new_name = "x,x,y"}, {"a.jpg>x.jpg", "b.txt>x.txt", "c>y"}},
        {"keywords short", {.new_name = "x,y"}, {"missing_keywords:1"}},
        {"commas only", {.new_name = ",,"}, {"a.jpg>,,_1.jpg", "b.txt>,,_2.txt", "c>,,_3"}},
        {"prefix", {.mode = prefix, .new_name = "2024_"}, {"a.jpg>2024_a.jpg", "b.txt>2024_b.txt", "c>2024_c"}},
        {"prefix untrimmed", {.mode = prefix, .new_name = " x "}, {"a.jpg> x a.jpg", "b.txt> x b.txt", "c> x c"}},
        {"prefix with commas", {.mode = prefix, .new_name = "a,b"}, {"a.jpg>a,ba.jpg", "b.txt>a,bb.txt", "c>a,bc"}},
        {"suffix", {.mode = suffix, .new_name = " (copy)"}, {"a.jpg>a (copy).jpg", "b.txt>b (copy).txt", "c>c (copy)"}},
        {"blank name", {.mode = prefix, .new_name = "   "}, {"missing_new_name"}},
        {"blank name replace all", {.new_name = "\u3000"}, {"missing_new_name"}},
        {"format",
         {.new_name = "trip", .format = "png"},
         {"a.jpg>trip_1.jpg.png", "b.txt>trip_2.txt.png", "c>trip_3.png"}},
        {"format list",
         {.new_name = "trip", .format = "png,gif,,webp"},
         {"a.jpg>trip_1.jpg.png", "b.txt>trip_2.txt.gif", "c>trip_3.webp"}},
        {"format list short", {.new_name = "trip", .format = "png,gif"}, {"missing_formats:1"}},
        {"formats before keywords", {.new_name = "x,y", .format = "png,gif"}, {"missing_formats:1"}},
        {"formats before old text", {.mode = partial, .format = "png,gif"}, {"missing_formats:1"}},
        {"format only dots",
         {.mode = prefix, .new_name = "p", .format = "..."},
         {"a.jpg>pa.jpg", "b.txt>pb.txt", "c>pc"}},
        {"format commas",
         {.mode = prefix, .new_name = "p", .format = ",,"},
         {"a.jpg>pa.jpg.,,", "b.txt>pb.txt.,,", "c>pc.,,"}},
        // On Windows 'B.txt' names the very file 'b.txt', which may take it.
        {"partial", {.mode = partial, .new_name = "B", .old_text = "b"}, {"a.jpg>a(1).jpg", "b.txt>B.txt", "c>c(1)"}},
        {"partial case-insensitive",
         {.mode = partial, .new_name = "x", .old_text = "A", .case_sensitive = false},
         {"a.jpg>x.jpg", "b.txt>b(1).txt", "c>c(1)"}},
        {"partial blank old text", {.mode = partial, .new_name = "x", .old_text = " "}, {"missing_old_text"}},
        {"partial empties a name", {.mode = partial, .new_name = "", .old_text = "c"}, {"invalid_name:"}},
        {"separator in keyword", {.new_name = "2024/a,b,c"}, {"invalid_name:2024/a.jpg"}},
        {"separator in prefix", {.mode = prefix, .new_name = "../"}, {"invalid_name:../a.jpg"}},
        {"dot dot", {.new_name = "a,b,.."}, {"invalid_name:.."}},
        {"dot", {.new_name = "a,b,."}, {"invalid_name:."}},
        {"nul", {.mode = suffix, .new_name = std::string("\0", 1)}, {"invalid_name:a"}},  // what() ends at the NUL
        {"short keywords before bad name", {.new_name = "a/b,c"}, {"missing_keywords:1"}},
    };
    // Listed by name the files come out a.jpg, b.txt, c whatever order they were created in, and
    // three files number with one digit.
    TempFolder folder{file("b.txt"), file("a.jpg"), file("c")};
    // In partial mode a file whose name lacks the old text keeps that name as its target and is
    // still moved aside, a.jpg to a(1).jpg. An emptied name is reported with nothing after its
    // colon.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(outcome(folder.path(), c.settings), c.result);
    }
    EXPECT_EQ(folder.names(), (Lines{"a.jpg", "b.txt", "c"}));  // planning touches nothing
}

TEST(BuildPlan, PadsNumbersToTheWidthOfTheFileCount)
{
    // The number's width is the digit count of the file count: 9 files give trip_1, 12 give
    // trip_01, 100 give trip_001. A single file gets the base name with no number.
    struct Case {
        int files;
        std::string first, seventh, last;
    } cases[] = {
        {1, "trip.jpg", "", "trip.jpg"},
        {9, "trip_1.jpg", "trip_7.jpg", "trip_9.jpg"},
        {12, "trip_01.jpg", "trip_07.jpg", "trip_12.jpg"},
        {100, "trip_001.jpg", "trip_007.jpg", "trip_100.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files);
        TempFolder folder;
        // Names from f1000 upward share one width, so name order matches creation order and the
        // seventh file is f1006.
        for (int i = 0; i < c.files; ++i) folder.add(file("f" + std::to_string(1000 + i) + ".jpg"));
        const auto lines = outcome(folder.path(), {.new_name = "trip"});
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.files));
        EXPECT_EQ(lines.front().substr(lines.front().find('>') + 1), c.first);
        if (c.files >= 7) {
            EXPECT_EQ(lines[6].substr(lines[6].find('>') + 1), c.seventh);
        }
        EXPECT_EQ(lines.back().substr(lines.back().find('>') + 1), c.last);
    }
}

TEST(BuildPlan, NumbersKeywordsAndFormatsFollowTheOrderAskedFor)
{
    using planning::ListingOrder;
    TempFolder folder{file("photo10.jpg"), file("photo9.jpg"), file("photo02.jpg"), file("photo2.jpg"),
                      file("Notes.txt")};
    // Two files modified at the same time, and one 100 ns after them.
    folder.set_modified("photo10.jpg", 1'600'000'000);
    folder.set_modified("photo02.jpg", 1'600'000'500);
    // Notes.txt and photo9.jpg share a modified time, and the tie goes to Notes.txt because
    // uppercase N sorts first by bytes. photo2.jpg's 600 against 500 puts it 100 ns later, so it
    // comes last.
    folder.set_modified("Notes.txt", 1'600'001'000, 500);
    folder.set_modified("photo9.jpg", 1'600'001'000, 500);
    folder.set_modified("photo2.jpg", 1'600'001'000, 600);
    // Name order compares bytes, so photo10 precedes photo2. Natural order compares digit runs as
    // numbers, giving photo2, photo02, photo9, photo10. Keywords and formats follow whichever
    // order is chosen, and five files with two keywords report three missing.
    struct Case {
        const char* what;
        Settings settings;
        Lines result;
    } cases[] = {
        {"by name",
         {.new_name = "trip"},
         {"Notes.txt>trip_1.txt", "photo02.jpg>trip_2.jpg", "photo10.jpg>trip_3.jpg", "photo2.jpg>trip_4.jpg",
          "photo9.jpg>trip_5.jpg"}},
        {"natural",
         {.new_name = "trip", .order = ListingOrder::natural},
         {"Notes.txt>trip_1.txt", "photo2.jpg>trip_2.jpg", "photo02.jpg>trip_3.jpg", "photo9.jpg>trip_4.jpg",
          "photo10.jpg>trip_5.jpg"}},
        {"natural, keywords",
         {.new_name = "a,b,c,d,e", .order = ListingOrder::natural},
         {"Notes.txt>a.txt", "photo2.jpg>b.jpg", "photo02.jpg>c.jpg", "photo9.jpg>d.jpg", "photo10.jpg>e.jpg"}},
        {"modified, equal times by name",
         {.new_name = "trip", .order = ListingOrder::modified},
         {"photo10.jpg>trip_1.jpg", "photo02.jpg>trip_2.jpg", "Notes.txt>trip_3.txt", "photo9.jpg>trip_4.jpg",
          "photo2.jpg>trip_5.jpg"}},
        {"modified, keywords",
         {.new_name = "a,b,c,d,e", .order = ListingOrder::modified},
         {"photo10.jpg>a.jpg", "photo02.jpg>b.jpg", "Notes.txt>c.txt", "photo9.jpg>d.jpg", "photo2.jpg>e.jpg"}},
        {"modified, formats",
         {.mode = prefix, .new_name = "x_", .format = "a,b,c,d,e", .order = ListingOrder::modified},
         {"photo10.jpg>x_photo10.jpg.a", "photo02.jpg>x_photo02.jpg.b", "Notes.txt>x_Notes.txt.c",
          "photo9.jpg>x_photo9.jpg.d", "photo2.jpg>x_photo2.jpg.e"}},
        {"modified, keywords short", {.new_name = "a,b", .order = ListingOrder::modified}, {"missing_keywords:3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(outcome(folder.path(), c.settings), c.result);
    }
}

// Named by the moment each photo was taken, read through the function handed
// in: the text before the date as typed, the extension kept, the new format
// after it, a taken name moved aside; the order by that moment, in any mode.
TEST(BuildPlan, NamesAndOrdersByTheMomentTaken)
{
    using base::DateSource;
    using planning::ListingOrder;
    // By name the files list as DSC00012.ARW, IMG_4031.JPG, Scan.png, VID_1.mp4. The two 2024
    // shots share a second but not an extension, so neither is moved aside.
    TempFolder folder{file("IMG_4031.JPG"), file("DSC00012.ARW"), file("VID_1.mp4"), file("Scan.png")};
    const std::map<std::string, base::TakenTime> moments = {
        {"IMG_4031.JPG", {2024, 5, 1, 14, 3, 22, 123, DateSource::taken}},
        {"DSC00012.ARW", {2024, 5, 1, 14, 3, 22, 0, DateSource::taken}},
        {"VID_1.mp4", {2023, 12, 31, 23, 59, 59, 0, DateSource::video_created}},
        {"Scan.png", {2025, 1, 2, 3, 4, 5, 0, DateSource::modified}},
    };
    // The default format gives "2024-05-01 14.03.22" for 14:03:22 on 1 May 2024, zzz gives
    // milliseconds, and extensions keep their case. A moment from the modified source is used like
    // any other. Ordering by moment puts the 2023 video first and the .000 shot before the .123
    // one.
    struct Case {
        const char* what;
        Settings settings;
        Lines result;
    } cases[] = {
        {"the format at start",
         {.mode = by_date, .moments = moments},
         {"DSC00012.ARW>2024-05-01 14.03.22.ARW", "IMG_4031.JPG>2024-05-01 14.03.22.JPG",
          "Scan.png>2025-01-02 03.04.05.png", "VID_1.mp4>2023-12-31 23.59.59.mp4"}},
        {"the date alone",
         {.mode = by_date, .date_format = "yyyyMMdd", .moments = moments},
         {"DSC00012.ARW>20240501.ARW", "IMG_4031.JPG>20240501.JPG", "Scan.png>20250102.png", "VID_1.mp4>20231231.mp4"}},
        {"text before the date, milliseconds, a new format",
         {.mode = by_date, .new_name = "Trip ", .format = "bak", .date_format = "HH.mm.ss.zzz", .moments = moments},
         {"DSC00012.ARW>Trip 14.03.22.000.ARW.bak", "IMG_4031.JPG>Trip 14.03.22.123.JPG.bak",
          "Scan.png>Trip 03.04.05.000.png.bak", "VID_1.mp4>Trip 23.59.59.000.mp4.bak"}},
        {"ordered by the moment taken, numbered",
         {.new_name = "trip", .order = ListingOrder::taken, .moments = moments},
         {"VID_1.mp4>trip_1.mp4", "DSC00012.ARW>trip_2.ARW", "IMG_4031.JPG>trip_3.JPG", "Scan.png>trip_4.png"}},
        {"ordered by the moment taken, named by it",
         {.mode = by_date, .order = ListingOrder::taken, .date_format = "yyyy", .moments = moments},
         {"VID_1.mp4>2023.mp4", "DSC00012.ARW>2024.ARW", "IMG_4031.JPG>2024.JPG", "Scan.png>2025.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(outcome(folder.path(), c.settings), c.result);
    }
    // Two shots in one second with one extension: the second is moved aside.
    TempFolder burst{file("a.jpg"), file("b.jpg")};
    // Equal moments keep listing order, so b.jpg, second by name, takes (1).
    EXPECT_EQ(outcome(burst.path(), {.mode = by_date,
                                     .moments = {{"a.jpg", {2024, 5, 1, 14, 3, 22, 0, DateSource::taken}},
                                                 {"b.jpg", {2024, 5, 1, 14, 3, 22, 0, DateSource::taken}}}}),
              (Lines{"a.jpg>2024-05-01 14.03.22.jpg", "b.jpg>2024-05-01 14.03.22(1).jpg"}));
}

// Shots of one second come out with one name: the first taken is given the
// name itself and the later ones its numbered forms, whatever their names'
// order; equal moments, to the millisecond, in the listing's order.
TEST(BuildPlan, NumbersABurstInTheOrderItWasTaken)
{
    using base::DateSource;
    using planning::ListingOrder;
    const auto at = [](int second, int millisecond) {
        return base::TakenTime{2024, 5, 1, 14, 3, second, millisecond, DateSource::taken};
    };
    TempFolder folder{file("a.jpg"), file("b.jpg"), file("c.jpg"), file("d.jpg"), file("e.png")};
    // In `burst`, b, c and a fall in one second at 100, 200 and 300 ms, so they get the bare name,
    // (1) and (2) in that order. d lies in the second before, and e.png has another extension, so
    // both keep plain names.
    const std::map<std::string, base::TakenTime> burst = {
        {"a.jpg", at(22, 300)}, {"b.jpg", at(22, 100)}, {"c.jpg", at(22, 200)},
        {"d.jpg", at(21, 900)}, {"e.png", at(22, 0)},
    };
    // In `ties`, c is earliest at 100 ms, while a, b and d all fall at 500 ms and take (1), (2),
    // (3) in name order.
    const std::map<std::string, base::TakenTime> ties = {
        {"a.jpg", at(22, 500)}, {"b.jpg", at(22, 500)}, {"c.jpg", at(22, 100)},
        {"d.jpg", at(22, 500)}, {"e.png", at(22, 0)},
    };
    // Ordering by moment also puts e.png at 22.000 ahead of b.jpg at 22.100. A format with
    // milliseconds makes every name distinct, so nothing is numbered.
    struct Case {
        const char* what;
        Settings settings;
        Lines result;
    } cases[] = {
        {"by name",
         {.mode = by_date, .moments = burst},
         {"b.jpg>2024-05-01 14.03.22.jpg", "c.jpg>2024-05-01 14.03.22(1).jpg", "a.jpg>2024-05-01 14.03.22(2).jpg",
          "d.jpg>2024-05-01 14.03.21.jpg", "e.png>2024-05-01 14.03.22.png"}},
        {"natural",
         {.mode = by_date, .order = ListingOrder::natural, .moments = burst},
         {"b.jpg>2024-05-01 14.03.22.jpg", "c.jpg>2024-05-01 14.03.22(1).jpg", "a.jpg>2024-05-01 14.03.22(2).jpg",
          "d.jpg>2024-05-01 14.03.21.jpg", "e.png>2024-05-01 14.03.22.png"}},
        {"by the moment taken",
         {.mode = by_date, .order = ListingOrder::taken, .moments = burst},
         {"d.jpg>2024-05-01 14.03.21.jpg", "e.png>2024-05-01 14.03.22.png", "b.jpg>2024-05-01 14.03.22.jpg",
          "c.jpg>2024-05-01 14.03.22(1).jpg", "a.jpg>2024-05-01 14.03.22(2).jpg"}},
        {"equal milliseconds by name",
         {.mode = by_date, .moments = ties},
         {"c.jpg>2024-05-01 14.03.22.jpg", "a.jpg>2024-05-01 14.03.22(1).jpg", "b.jpg>2024-05-01 14.03.22(2).jpg",
          "d.jpg>2024-05-01 14.03.22(3).jpg", "e.png>2024-05-01 14.03.22.png"}},
        {"a format with milliseconds tells them apart",
         {.mode = by_date, .date_format = "HH.mm.ss.zzz", .moments = burst},
         {"a.jpg>14.03.22.300.jpg", "b.jpg>14.03.22.100.jpg", "c.jpg>14.03.22.200.jpg", "d.jpg>14.03.21.900.jpg",
          "e.png>14.03.22.000.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(outcome(folder.path(), c.settings), c.result);
    }
}

// Files named by the date once keep their names when the folder is planned
// again, numbered forms too; a new photo of the same second is given the
// next free number, even taken before the others. A copy into another
// folder is made whatever its name, and the modes that put a text in a name
// move a name they would keep aside as before.
TEST(BuildPlan, ASecondPlanByDateLeavesTheNamedFilesBe)
{
    using base::DateSource;
    const auto at = [](int millisecond) {
        return base::TakenTime{2024, 5, 1, 14, 3, 22, millisecond, DateSource::taken};
    };
    TempFolder folder;
    folder.write("IMG_1.jpg", "shot 300");
    folder.write("IMG_2.jpg", "shot 100");
    folder.write("IMG_3.jpg", "shot 200");
    folder.write("notes.txt", "notes");
    // Moments are looked up by contents because the files are renamed between plans and their
    // names no longer match the map.
    const Settings by_contents{.mode = by_date,
                               .moments = {{"shot 300", at(300)},
                                           {"shot 100", at(100)},
                                           {"shot 200", at(200)},
                                           {"shot 050", at(50)},
                                           {"notes", {2023, 1, 2, 3, 4, 5, 0, DateSource::modified}}},
                               .moments_by_contents = true};
    // IMG_2 at 100 ms takes the bare name, IMG_3 at 200 takes (1) and IMG_1 at 300 takes (2).
    // notes.txt is named by its modified moment.
    const Lines first = outcome(folder.path(), by_contents);
    ASSERT_EQ(first, (Lines{"IMG_2.jpg>2024-05-01 14.03.22.jpg", "IMG_3.jpg>2024-05-01 14.03.22(1).jpg",
                            "IMG_1.jpg>2024-05-01 14.03.22(2).jpg", "notes.txt>2023-01-02 03.04.05.txt"}));
    for (const std::string& line : first) {
        const auto arrow = line.find('>');
        // Applies the first plan by hand. No target equals any current name, so the order of the
        // renames does not matter here.
        std::filesystem::rename(folder / line.substr(0, arrow), folder / line.substr(arrow + 1));
    }
    // Listed by bytes, '(' sorts before '.', so the numbered forms come before the bare name.
    const Lines named = {"2023-01-02 03.04.05.txt", "2024-05-01 14.03.22(1).jpg", "2024-05-01 14.03.22(2).jpg",
                         "2024-05-01 14.03.22.jpg"};
    ASSERT_EQ(folder.names(), named);

    // A second plan finds every name already in the form it would give and keeps all four.
    EXPECT_EQ(outcome(folder.path(), by_contents), Lines{"kept:4"});
    folder.write("IMG_4.jpg", "shot 050");
    // IMG_4 at 50 ms is taken before all the others, yet it gets (3), the next free number,
    // because the bare name, (1) and (2) stay with their files.
    EXPECT_EQ(outcome(folder.path(), by_contents), (Lines{"IMG_4.jpg>2024-05-01 14.03.22(3).jpg", "kept:4"}));
    {
        Settings natural = by_contents;
        natural.order = planning::ListingOrder::natural;
        SCOPED_TRACE("natural");
        EXPECT_EQ(outcome(folder.path(), natural), (Lines{"IMG_4.jpg>2024-05-01 14.03.22(3).jpg", "kept:4"}));
    }
    // Into another folder, the burst is numbered afresh in the order it was taken.
    TempFolder output;
    // In an empty output folder nothing is taken, so the whole second is renumbered by moment.
    // IMG_4 at 50 ms gets the bare name, and each earlier holder moves one number up.
    EXPECT_EQ(outcome(folder.path(), by_contents, output.path()),
              (Lines{"2023-01-02 03.04.05.txt>2023-01-02 03.04.05.txt", "IMG_4.jpg>2024-05-01 14.03.22.jpg",
                     "2024-05-01 14.03.22.jpg>2024-05-01 14.03.22(1).jpg",
                     "2024-05-01 14.03.22(1).jpg>2024-05-01 14.03.22(2).jpg",
                     "2024-05-01 14.03.22(2).jpg>2024-05-01 14.03.22(3).jpg"}));
    TempFolder keyword{file("x.jpg")};
    // A lone file given keyword x would keep x.jpg, yet the mode moves it aside. Partial mode with
    // the old text absent does the same.
    EXPECT_EQ(outcome(keyword.path(), {.new_name = "x"}), Lines{"x.jpg>x(1).jpg"});
    EXPECT_EQ(outcome(keyword.path(), {.mode = partial, .new_name = "y", .old_text = "z"}), Lines{"x.jpg>x(1).jpg"});
}

// Each case choice over the stem and the extension apart; a name already in
// the case asked for stays, its name taken, so a file that would come to bear
// it is moved aside. The new name plays no part. Names that differ only in
// case are two files only where names are compared by their bytes.
#ifndef _WIN32
TEST(BuildPlan, ChangesTheLettersCaseAndKeepsTheNamesAlreadyInIt)
{
    // In lower case with extensions kept, dsc_0412.jpg, notes and straße don't.Png already match
    // and are kept. Lowering extensions too makes DSC_0412.JPG meet dsc_0412.jpg, which keeps its
    // name, so DSC_0412.JPG moves to (1). Upper case turns ß into SS. Title case capitalises after
    // a space but not after an apostrophe, and the Greek word ends in ς when lowered.
    struct Case {
        const char* what;
        Settings settings;
        Lines result;
    } cases[] = {
        {"lower", {.mode = letter_case}, {"DSC_0412.JPG>dsc_0412.JPG", "ΟΔΥΣΣΕΥΣ.txt>οδυσσευς.txt", "kept:3"}},
        {"lower, the new name unused",
         {.mode = letter_case, .new_name = "x/y"},
         {"DSC_0412.JPG>dsc_0412.JPG", "ΟΔΥΣΣΕΥΣ.txt>οδυσσευς.txt", "kept:3"}},
        {"lower, lower extension",
         {.mode = letter_case, .extension_case = ExtensionCase::lower},
         {"DSC_0412.JPG>dsc_0412(1).jpg", "straße don't.Png>straße don't.png", "ΟΔΥΣΣΕΥΣ.txt>οδυσσευς.txt", "kept:2"}},
        {"upper, upper extension",
         {.mode = letter_case, .name_case = NameCase::upper, .extension_case = ExtensionCase::upper},
         {"dsc_0412.jpg>DSC_0412(1).JPG", "notes>NOTES", "straße don't.Png>STRASSE DON'T.PNG",
          "ΟΔΥΣΣΕΥΣ.txt>ΟΔΥΣΣΕΥΣ.TXT", "kept:1"}},
        {"title, lower extension",
         {.mode = letter_case, .name_case = NameCase::title, .extension_case = ExtensionCase::lower},
         {"DSC_0412.JPG>Dsc_0412.jpg", "dsc_0412.jpg>Dsc_0412(1).jpg", "notes>Notes",
          "straße don't.Png>Straße Don't.png", "ΟΔΥΣΣΕΥΣ.txt>Οδυσσευς.txt"}},
        {"sentence",
         {.mode = letter_case, .name_case = NameCase::sentence},
         {"DSC_0412.JPG>Dsc_0412.JPG", "dsc_0412.jpg>Dsc_0412.jpg", "notes>Notes", "straße don't.Png>Straße don't.Png",
          "ΟΔΥΣΣΕΥΣ.txt>Οδυσσευς.txt"}},
        {"sentence, a new format",
         {.mode = letter_case, .format = "PNG", .name_case = NameCase::sentence},
         {"DSC_0412.JPG>Dsc_0412.JPG.PNG", "dsc_0412.jpg>Dsc_0412.jpg.PNG", "notes>Notes.PNG",
          "straße don't.Png>Straße don't.Png.PNG", "ΟΔΥΣΣΕΥΣ.txt>Οδυσσευς.txt.PNG"}},
    };
    // Listing by bytes puts DSC_0412.JPG before dsc_0412.jpg. Where both aim at one new name, the
    // first listed gets it unless a kept file already bears it.
    TempFolder folder{file("DSC_0412.JPG"), file("dsc_0412.jpg"), file("ΟΔΥΣΣΕΥΣ.txt"), file("straße don't.Png"),
                      file("notes")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(outcome(folder.path(), c.settings), c.result);
    }
    EXPECT_EQ(folder.names().size(), 5U);  // planning touches nothing
}
#endif

// A date format that cannot be part of a name fails before any file is
// read, after the folder checks; the other modes never look at it.
TEST(BuildPlan, RefusesADateFormatThatCannotBeInAName)
{
    TempFolder folder{file("a.jpg")};
    // Counts calls to the date callback. The count must stay zero because a bad format fails
    // before any file is read and prefix mode never reads dates.
    int reads = 0;
    const auto count_reads = [&reads](const std::filesystem::path&) {
        ++reads;
        return base::TakenTime{};
    };
    const char* formats[] = {"", "   ", "no letters", "yyyy/MM/dd", "HH:mm", "yyyy*", "'?'yyyy", "yyyy\x01"};
    for (const char* format : formats) {
        SCOPED_TRACE(format);
        RenameSettings settings{.folder = folder.path(), .mode = by_date, .dates = {format, count_reads}};
        EXPECT_THROW(
            {
                try {
                    (void)plan_renames(settings);
                } catch (const PlanError& e) {
                    EXPECT_STREQ(e.what(), "bad_date_format");
                    EXPECT_EQ(e.code(), PlanFailure::bad_date_format);
                    throw;
                }
            },
            PlanError);
        // With the folder missing, the same call reports invalid_folder, so folder checks come
        // before the format check.
        settings.folder = folder / "missing";
        try {
            (void)plan_renames(settings);
        } catch (const PlanError& e) {
            EXPECT_STREQ(e.what(), "invalid_folder");
        }
        // Prefix mode ignores the date format and plans as usual.
        EXPECT_EQ(outcome(folder.path(), {.mode = prefix, .new_name = "p_", .date_format = format}),
                  Lines{"a.jpg>p_a.jpg"});
    }
    EXPECT_EQ(reads, 0);
}

TEST(BuildPlan, TakenNamesAreMovedAside)
{
    // A target is taken by any file or folder already bearing it, even one the plan itself
    // renames: 2.txt going to 3.txt still blocks 2.txt. A dangling link does not take a name. A
    // folder holding only a subfolder and a hidden file plans nothing, and with no files a blank
    // name or a short format list raises no error.
    struct Case {
        const char* what;
        std::initializer_list<Entry> entries;
        Settings settings;
        Lines result;
    } cases[] = {
        {"keywords onto existing names",
         {file("1.txt"), file("2.txt")},
         {.new_name = "2,3"},
         {"1.txt>2(1).txt", "2.txt>3.txt"}},
        {"equal keywords, same extension",
         {file("a.txt"), file("b.txt"), file("c.txt")},
         {.new_name = "x,x,y"},
         {"a.txt>x.txt", "b.txt>x(1).txt", "c.txt>y.txt"}},
        {"numbering again",
         {file("trip_1.jpg"), file("trip_2.txt"), file("trip_3")},
         {.new_name = "trip"},
         {"trip_1.jpg>trip_1(1).jpg", "trip_2.txt>trip_2(1).txt", "trip_3>trip_3(1)"}},
        {"partial deletes",
         {file("IMG_1.jpg"), file("DSC_2.jpg")},
         {.mode = partial, .new_name = "", .old_text = "IMG"},
         {"DSC_2.jpg>DSC_2(1).jpg", "IMG_1.jpg>_1.jpg"}},
#ifndef _WIN32
        {"dangling link is free",
         {file("a.jpg"), link_to("x_a.jpg", "nowhere")},
         {.mode = prefix, .new_name = "x_"},
         {"a.jpg>x_a.jpg"}},
#endif
        {"folder takes a name",
         {file("a.jpg"), subfolder("x_a.jpg")},
         {.mode = prefix, .new_name = "x_"},
         {"a.jpg>x_a(1).jpg"}},
        {"empty folder, blank name", {subfolder("sub"), file(".hidden")}, {.mode = prefix, .new_name = " "}, {}},
        {"empty folder, short formats", {}, {.new_name = "x", .format = "a,b"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder(c.entries);
        EXPECT_EQ(outcome(folder.path(), c.settings), c.result);
    }
}

TEST(BuildPlan, OnlyTheFilteredFilesTakePart)
{
    // Patterns separated by ';' match regardless of case, so *.jpg matches IMG_2.JPG. A leading
    // '!' excludes, and exclusions alone keep everything else. Keywords and numbers count only
    // kept files, while files left out keep their names taken. A '!' with nothing after it fails
    // as bad_filter.
    struct Case {
        const char* what;
        std::initializer_list<Entry> entries;
        Settings settings;
        Lines result;
    } cases[] = {
        {"numbers only the photos",
         {file("IMG_2.JPG"), file("IMG_2.xmp"), file("desktop.ini"), file("IMG_1.heic")},
         {.new_name = "trip", .filter = "*.jpg; *.heic"},
         {"IMG_1.heic>trip_1.heic", "IMG_2.JPG>trip_2.JPG"}},
        {"an exclusion alone keeps the rest",
         {file("a.jpg"), file("a.xmp"), file("b.jpg")},
         {.new_name = "x,y", .filter = "!*.XMP"},
         {"a.jpg>x.jpg", "b.jpg>y.jpg"}},
        {"keywords count only the files kept",
         {file("a.jpg"), file("b.txt"), file("c.jpg")},
         {.new_name = "x,y", .filter = "*.jpg"},
         {"a.jpg>x.jpg", "c.jpg>y.jpg"}},
        {"a file left out keeps its name taken",
         {file("a.jpg"), file("trip.jpg")},
         {.new_name = "trip", .filter = "a*"},
         {"a.jpg>trip(1).jpg"}},
        {"a file left out keeps its name taken, partly replaced",
         {file("a.jpg"), file("b.jpg")},
         {.mode = partial, .new_name = "b", .old_text = "a", .filter = "!b*"},
         {"a.jpg>b(1).jpg"}},
        {"nothing kept", {file("a.jpg"), file("b.png")}, {.new_name = "x", .filter = "*.heic"}, {}},
        {"bad filter before the folder is read",
         {file("a.jpg")},
         {.new_name = "x", .filter = "*.jpg; ! "},
         {"bad_filter:!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder(c.entries);
        EXPECT_EQ(outcome(folder.path(), c.settings), c.result);
    }
    // Copied out, the left-out file's name in the output folder is what stays taken.
    TempFolder source{file("a.jpg"), file("b.txt")};
    TempFolder output{file("x.jpg")};
    // b.txt is left out here, and the output folder's x.jpg is what sends a.jpg to x(1).jpg.
    EXPECT_EQ(outcome(source.path(), {.new_name = "x", .filter = "*.JPG"}, output.path()), (Lines{"a.jpg>x(1).jpg"}));
}

TEST(BuildPlan, CopiesIntoTheOutputFolder)
{
    TempFolder source{file("b.txt"), file("a.jpg"), file("c")};
    TempFolder output{file("trip_1.jpg")};
    // The output folder's trip_1.jpg already holds the first number's name, so a.jpg goes to
    // trip_1(1).jpg while the others keep theirs.
    EXPECT_EQ(outcome(source.path(), {.new_name = "trip"}, output.path()),
              (Lines{"a.jpg>trip_1(1).jpg", "b.txt>trip_2.txt", "c>trip_3"}));
    // The source folder as output folder still copies, beside the originals.
    EXPECT_EQ(outcome(source.path(), {.mode = partial, .new_name = "b", .old_text = "b"}, source.path()),
              (Lines{"a.jpg>a(1).jpg", "b.txt>b(1).txt", "c>c(1)"}));
}

#ifndef _WIN32
TEST(BuildPlan, ChecksTheFoldersFirst)
{
    // A link to '.' serves as a folder while a dangling link does not.
    TempFolder source{file("a.jpg"), link_to("dir_link", "."), link_to("dangling", "nowhere")};
    // With no new name, every valid pair of folders fails only at missing_new_name, which shows
    // the folder checks passed.
    const Settings blank_name{.mode = prefix};
    // When both folders are bad, only the source is reported.
    struct Case {
        std::filesystem::path folder;
        std::optional<std::filesystem::path> output;
        std::string result;
    } cases[] = {
        {"", {}, "invalid_folder"},
        {source / "missing", {}, "invalid_folder"},
        {source / "a.jpg", {}, "invalid_folder"},
        {source / "dangling", {}, "invalid_folder"},
        {source / "a.jpg" / "x", {}, "invalid_folder"},
        {source.path(), source / "missing", "invalid_output_folder"},
        {source.path(), source / "a.jpg", "invalid_output_folder"},
        {source / "missing", source / "missing", "invalid_folder"},
        {source / "dir_link", {}, "missing_new_name"},
        {source.path(), source / "dir_link", "missing_new_name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.string());
        EXPECT_EQ(outcome(c.folder, blank_name, c.output), Lines{c.result});
    }
}

TEST(BuildPlan, FolderTextHoldingNulIsNoFolder)
{
    TempFolder source{file("a.jpg")};
    TempFolder output;
    const auto with_nul = [](const TempFolder& f) {
        // Appends a NUL and an x to the native path text. The text up to the NUL names an existing
        // folder, but the path as a whole does not.
        return std::filesystem::path(f.path().native() + std::string("\0x", 2));
    };
    struct Case {
        const char* what;
        std::filesystem::path folder;
        std::optional<std::filesystem::path> output;
        std::string result;
    } cases[] = {
        {"source", with_nul(source), {}, "invalid_folder"},
        {"source ends in NUL", source.path().native() + std::string(1, '\0'), {}, "invalid_folder"},
        {"output", source.path(), with_nul(output), "invalid_output_folder"},
        {"output beside the source", source.path(), with_nul(source), "invalid_output_folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case runs in a child process, so a hang or crash in planning fails that case alone.
        const std::string result = run_in_child([&] {
            ::alarm(20);  // planning that loops fails here instead of hanging
            return outcome(c.folder, {.mode = prefix, .new_name = "x_"}, c.output).front();
        });
        EXPECT_EQ(result, c.result);
    }
}

TEST(BuildPlan, FileSystemFailuresCarryTheSystemsTextAndPath)
{
    TempFolder parent;
    const auto locked = parent.path() / "locked";
    std::filesystem::create_directory(locked);
    // The file is written before the folder's rights are narrowed.
    std::ofstream(locked / "a.jpg") << "x";
    ::chmod(parent.path().c_str(), 0755);
    ::chmod(locked.c_str(), 0700);
    // The child runs without privileges, so it cannot list a folder with rights for its owner
    // alone. The parent is set to 0755 first so the path itself can be reached. The failure
    // carries the system's text and the folder's path.
    const std::string denied = run_unprivileged([&] { return outcome(locked, {.new_name = "x"}).front(); });
    EXPECT_EQ(denied, "Permission denied: '" + locked.string() + "'");

    TempFolder folder{file("a.jpg")};
    // 300 p's plus "a.jpg" make a 305-byte name, which the file system refuses with its own text
    // and the full target path.
    const std::string long_prefix(300, 'p');
    EXPECT_EQ(outcome(folder.path(), {.mode = prefix, .new_name = long_prefix}),
              Lines{"File name too long: '" + (folder / (long_prefix + "a.jpg")).string() + "'"});
}
#endif

}  // namespace
}  // namespace zolvane
