/*
 * Drives the zolvane-cli program through its plan, run, undo and runs commands and checks the exit
 * code and the output and error text, often line for line. Most tests work on a sample folder of
 * three small files and end by checking that the folder is unchanged and no journal was written,
 * so a refused command is shown to touch nothing. Error cases run each command in English and
 * Chinese and once more with --json, where the document carries a code and the English message.
 * The last test checks that a name that is not UTF-8 comes through JSON byte for byte and that
 * undo reports an old name taken again.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/cli/cli_fixture.h"

namespace zolvane::testing {
namespace {

using Names = std::vector<std::string>;

// The arguments with "{F}" read as the test's folder.
std::vector<std::string> with_folder(std::vector<std::string> arguments, const std::string& folder)
{
    // Each "{F}" in each argument is replaced, so "{F}/a.jpg" becomes the folder's path followed
    // by /a.jpg.
    for (std::string& argument : arguments) {
        for (std::size_t at = argument.find("{F}"); at != std::string::npos; at = argument.find("{F}")) {
            argument.replace(at, 3, folder);
        }
    }
    return arguments;
}

// Every test on this fixture starts with a.jpg, b.txt and c.png, each holding a few bytes; sample
// is what folder.names() must still return when nothing was done.
class SampleFolderCliTest : public CliTest {
protected:
    SampleFolderCliTest()
    {
        folder.write("a.jpg", "ay");
        folder.write("b.txt", "bee");
        folder.write("c.png", "see");
    }
    const Names sample = {"a.jpg", "b.txt", "c.png"};
};

TEST_F(SampleFolderCliTest, BadOptionsAreUsageErrorsBeforeAnythingIsRead)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* named;  // what the message must name
    };
    // Each case must fail with code 64, print nothing on standard output and name the offending
    // option or word; named goes through with_folder too, so the runs case must name the folder it
    // was wrongly given.
    const Case cases[] = {
        {{"plan", "{F}", "--bogus"}, "--bogus"},
        {{"plan", "{F}", "--name"}, "--name"},
        {{"plan", "{F}", "--mode", "wrong"}, "--mode"},
        {{"plan", "{F}", "--mode", "partial", "--old", "a", "--scope", "sideways"}, "--scope"},
        {{"plan", "{F}", "--order", "size"}, "--order"},
        {{"plan", "{F}", "--mode", "case", "--case", "camel"}, "--case"},
        {{"plan", "{F}", "--mode", "case", "--ext-case", "title"}, "--ext-case"},
        {{"--lang", "fr", "plan", "{F}"}, "--lang"},
        {{"plan", "{F}", "--yes"}, "--yes"},
        {{"plan"}, "folder"},
        {{}, "subcommand"},
        {{"rename", "{F}"}, "subcommand"},
        {{"undo", "--name", "x"}, "--name"},
        {{"runs", "{F}"}, "{F}"},
        {{"completion", "tcsh"}, "tcsh"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> arguments = with_folder(c.arguments, dir());
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const ProgramResult result = cli(arguments);
        EXPECT_EQ(result.code, 64);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(with_folder({c.named}, dir())[0]), std::string::npos) << result.err;
    }
    // No case got as far as reading or writing: the folder is as made and the state folder holds
    // no journal.
    EXPECT_EQ(folder.names(), sample);
    EXPECT_EQ(journals(), 0u);
}

TEST_F(SampleFolderCliTest, WithoutATerminalOnlyYesAnswersTheQuestion)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    // The "y" sent on standard input is never taken as an answer, because the call says input is
    // not a terminal; the message follows --lang, and --json changes neither the code nor the text
    // on standard error.
    const Case cases[] = {
        {{"run", "{F}", "--name", "trip"},
         "Standard input is not a terminal, so no one can answer the question: give --yes to go ahead.\n"},
        {{"--lang", "zh", "run", "{F}", "--name", "trip"},
         "标准输入不是终端，无人能回答确认问题：如要继续，请加上 --yes。\n"},
        {{"undo"}, "Standard input is not a terminal, so no one can answer the question: give --yes to go ahead.\n"},
        {{"--json", "undo"},
         "Standard input is not a terminal, so no one can answer the question: give --yes to go ahead.\n"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> arguments = with_folder(c.arguments, dir());
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const ProgramResult result = cli(arguments, "y\n");
        EXPECT_EQ(result.code, 64);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.message);
    }
    EXPECT_EQ(folder.names(), sample);
    EXPECT_EQ(journals(), 0u);
}

TEST_F(SampleFolderCliTest, EachRefusedSettingSaysTheWindowsMessageAndTouchesNothing)
{
    // One file whose name is 60 letters a and a "!" before .txt, on which the nested repetition in
    // "(a+)+$" must backtrack at length before failing at the "!".
    TempFolder runaway;
    runaway.write(std::string(60, 'a') + "!.txt");
    struct Case {
        const char* code;
        std::vector<std::string> settings;  // after the folder
        const char* english;
        const char* chinese;
    };
    // Each case is named by the code its JSON document gives, and the texts are the whole standard
    // error line. Three files and the two keywords "x,y" leave 1 more to add, and the formats
    // "a,b" count the same way; invalid_name shows the first target, a/b_1.jpg, made from a.jpg,
    // which comes first.
    const Case cases[] = {
        {"invalid_folder", {"--name", "t"}, "Please select a valid folder", "请选择有效的文件夹"},
        {"invalid_output_folder",
         {"--name", "t", "--copy-to", "{F}/a.jpg"},
         "Please select a valid output folder",
         "请选择有效的输出文件夹"},
        {"missing_new_name", {}, "Please enter a new file name", "请输入新文件名称"},
        {"missing_keywords",
         {"--name", "x,y"},
         "Please add 1 more keyword(s). Use English commas to provide one keyword for each file.",
         "关键词数量不足，还需要补充 1 个关键词。请使用英文逗号分隔，并与文件数量一一对应。"},
        {"missing_old_text",
         {"--mode", "partial"},
         "Partial replace mode: please enter the text to be replaced",
         "部分替换模式：请输入被替换的文字"},
        {"missing_formats",
         {"--name", "t", "--format", "a,b"},
         "Please add 1 more format(s). Use English commas to provide one format for each file.",
         "文件格式数量不足，还需要补充 1 个文件格式。请使用英文逗号分隔，并与文件数量一一对应。"},
        {"invalid_name",
         {"--name", "a/b"},
         "Invalid new name: a/b_1.jpg. A file name cannot be empty, \".\" or \"..\", or contain a folder separator.",
         "新文件名无效：a/b_1.jpg。文件名不能为空，不能是“.”或“..”，也不能包含路径分隔符。"},
        {"bad_date_format",
         {"--mode", "date", "--date-format", "/"},
         "Date format cannot be used in a file name",
         "日期格式无法用于文件名"},
        {"bad_filter",
         {"--name", "t", "--filter", "*.jpg; !"},
         "The file filter is not valid: \"!\"",
         "文件筛选无效：\"!\""},
        {"scope_int", {"--name", "t", "--scope-chars", "2x"}, "Scope chars must be an integer", "范围字符数必须是整数"},
        {"scope_negative",
         {"--name", "t", "--scope-chars", "-1"},
         "Scope chars cannot be negative",
         "范围字符数不能为负数"},
        {"bad_pattern",
         {"--mode", "partial", "--pattern", "--old", "("},
         "The pattern is not valid: missing closing parenthesis at offset 1",
         "正则表达式无效：missing closing parenthesis at offset 1"},
        {"pattern_too_costly",
         {"--mode", "partial", "--pattern", "--old", "(a+)+$", "--name", "x"},
         "The pattern takes too long on aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!.txt",
         "正则表达式在 aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!.txt 上耗时过长"},
    };
    for (const Case& c : cases) {
        const std::string code = c.code;
        // invalid_folder points at a folder that does not exist and pattern_too_costly at the
        // runaway folder; the rest act on the sample folder, where invalid_output_folder's
        // --copy-to names the file a.jpg.
        const std::string target = code == "invalid_folder"       ? dir() + "/nope"
                                   : code == "pattern_too_costly" ? runaway.path().native()
                                                                  : dir();
        // Plan and run must refuse alike in both languages, four calls a case; run gets --yes, so
        // it is the setting, not a missing answer, that stops it.
        for (const char* command : {"plan", "run"}) {
            for (const auto& [lang, message] : {std::pair{"en", c.english}, std::pair{"zh", c.chinese}}) {
                std::vector<std::string> arguments{"--lang", lang, command, target};
                const std::vector<std::string> settings = with_folder(c.settings, dir());
                arguments.insert(arguments.end(), settings.begin(), settings.end());
                if (std::string(command) == "run") {
                    arguments.push_back("--yes");
                }
                SCOPED_TRACE(::testing::PrintToString(arguments));
                const ProgramResult result = cli(arguments);
                EXPECT_EQ(result.code, 1);
                EXPECT_EQ(result.out, "");
                EXPECT_EQ(result.err, std::string(message) + "\n");
            }
        }
        // For a script, the code and the same message in the document.
        std::vector<std::string> arguments{"--json", "plan", target};
        const std::vector<std::string> settings = with_folder(c.settings, dir());
        arguments.insert(arguments.end(), settings.begin(), settings.end());
        // This call has no --lang, so under the fixture's English locale the message must equal
        // c.english.
        const ProgramResult result = cli(arguments);
        EXPECT_EQ(result.code, 1);
        const nlohmann::json document = nlohmann::json::parse(result.out);
        EXPECT_EQ(document["schema"], 1);
        EXPECT_EQ(document["error"]["code"], c.code);
        EXPECT_EQ(document["error"]["message"], c.english);
    }
    EXPECT_EQ(folder.names(), sample);
    EXPECT_EQ(journals(), 0u);
}

TEST_F(CliTest, PlanLinesOfEachModeReadAsTheWindowsPreview)
{
    // Names that tell the orders apart: B.txt starts with a capital, and file10 and file2 differ
    // in how their numbers compare.
    folder.write("a.jpg", "ay");
    folder.write("B.txt", "bee");
    folder.write("file10.png", "ten");
    folder.write("file2.png", "two");
    // Dated by their modification times alone: the date mode marks each line.
    folder.set_modified("a.jpg", 1'700'000'000);
    folder.set_modified("B.txt", 1'600'000'000);
    folder.set_modified("file10.png", 1'650'000'000);
    folder.set_modified("file2.png", 1'690'000'000);
    TempFolder out;
    TempFolder empty;
    // lower holds one name already in title case and one that is not, so the case mode has a name
    // to keep.
    TempFolder lower;
    lower.write("done.txt");
    lower.write("Todo.TXT");

    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string lines;
        // Extra environment entries, used only by the two locale cases.
        Environment environment = {};
    };
    // The default order puts B.txt before a.jpg and file10.png before file2.png, as byte order
    // does; natural order swaps both pairs. Partial with --old b finds no lower-case b, and each
    // line still shows the old name with (1) added. With --scope last only the name's last
    // characters are searched: with 3, "le2" of file2 holds an l and gives fi_e2, while file10's
    // "e10" holds none.
    const Case cases[] = {
        {"numbered",
         {"plan", "{F}", "--name", "trip"},
         "[RENAME] B.txt  ->  trip_1.txt\n[RENAME] a.jpg  ->  trip_2.jpg\n"
         "[RENAME] file10.png  ->  trip_3.png\n[RENAME] file2.png  ->  trip_4.png\n"},
        {"natural order",
         {"plan", "{F}", "--name", "trip", "--order", "natural"},
         "[RENAME] a.jpg  ->  trip_1.jpg\n[RENAME] B.txt  ->  trip_2.txt\n"
         "[RENAME] file2.png  ->  trip_3.png\n[RENAME] file10.png  ->  trip_4.png\n"},
        {"by date modified",
         {"plan", "{F}", "--name", "trip", "--order", "modified"},
         "[RENAME] B.txt  ->  trip_1.txt\n[RENAME] file10.png  ->  trip_2.png\n"
         "[RENAME] file2.png  ->  trip_3.png\n[RENAME] a.jpg  ->  trip_4.jpg\n"},
        {"keywords",
         {"plan", "{F}", "--name", "w,x,y,z"},
         "[RENAME] B.txt  ->  w.txt\n[RENAME] a.jpg  ->  x.jpg\n[RENAME] file10.png  ->  y.png\n"
         "[RENAME] file2.png  ->  z.png\n"},
        {"prefix",
         {"plan", "{F}", "--mode", "prefix", "--name", "2024_", "--filter", "*.png"},
         "[RENAME] file10.png  ->  2024_file10.png\n[RENAME] file2.png  ->  2024_file2.png\n"},
        {"suffix",
         {"plan", "{F}", "--mode", "suffix", "--name", " (old)", "--filter", "*.jpg;*.txt"},
         "[RENAME] B.txt  ->  B (old).txt\n[RENAME] a.jpg  ->  a (old).jpg\n"},
        {"partial, case sensitive",
         {"plan", "{F}", "--mode", "partial", "--old", "b", "--name", "c"},
         "[RENAME] B.txt  ->  B(1).txt\n[RENAME] a.jpg  ->  a(1).jpg\n"
         "[RENAME] file10.png  ->  file10(1).png\n[RENAME] file2.png  ->  file2(1).png\n"},
        {"partial, any case",
         {"plan", "{F}", "--mode", "partial", "--old", "b", "--name", "c", "--ignore-case", "--filter", "*.txt"},
         "[RENAME] B.txt  ->  c.txt\n"},
        {"partial, last characters",
         {"plan", "{F}", "--mode", "partial", "--old", "1", "--name", "_", "--scope", "last", "--scope-chars", "1",
          "--filter", "file*"},
         "[RENAME] file10.png  ->  file10(1).png\n[RENAME] file2.png  ->  file2(1).png\n"},
        {"partial, a count in full-width digits, as the window takes it",
         {"plan", "{F}", "--mode", "partial", "--old", "l", "--name", "_", "--scope", "last", "--scope-chars", "３",
          "--filter", "file*"},
         "[RENAME] file10.png  ->  file10(1).png\n[RENAME] file2.png  ->  fi_e2.png\n"},
        {"partial, a pattern",
         {"plan", "{F}", "--mode", "partial", "--pattern", "--old", "^file(\\d+)$", "--name", "img-$1", "--filter",
          "file*"},
         "[RENAME] file10.png  ->  img-10.png\n[RENAME] file2.png  ->  img-2.png\n"},
        {"by date",
         {"plan", "{F}", "--mode", "date", "--name", "trip "},
         "[RENAME] B.txt  ->  trip 2020-09-13 12.26.40.txt  (date modified)\n"
         "[RENAME] a.jpg  ->  trip 2023-11-14 22.13.20.jpg  (date modified)\n"
         "[RENAME] file10.png  ->  trip 2022-04-15 05.20.00.png  (date modified)\n"
         "[RENAME] file2.png  ->  trip 2023-07-22 04.26.40.png  (date modified)\n"},
        {"by date, a format of its own, in Chinese",
         {"--lang", "zh", "plan", "{F}", "--mode", "date", "--date-format", "yyyyMMdd", "--filter", "*.jpg"},
         "[改名] a.jpg  ->  20231114.jpg  （修改时间）\n"},
        {"letter case",
         {"plan", "{F}", "--mode", "case", "--case", "upper", "--ext-case", "upper", "--filter", "*.jpg;B*"},
         "[RENAME] B.txt  ->  B.TXT\n[RENAME] a.jpg  ->  A.JPG\n"},
        {"title case, some names kept",
         {"plan", lower.path().native(), "--mode", "case", "--case", "title", "--ext-case", "lower"},
         "[RENAME] Todo.TXT  ->  Todo.txt\n[RENAME] done.txt  ->  Done.txt\n"},
        {"names kept",
         {"plan", lower.path().native(), "--mode", "case", "--case", "title", "--filter", "T*"},
         "(1 files keep their names)\n"},
        {"copies",
         {"plan", "{F}", "--name", "trip", "--copy-to", out.path().native(), "--filter", "*.jpg;*.txt"},
         "[COPY] B.txt  ->  trip_1.txt\n[COPY] a.jpg  ->  trip_2.jpg\n"},
        {"new formats",
         {"plan", "{F}", "--name", "trip", "--format", "bmp", "--filter", "*.png"},
         "[RENAME] file10.png  ->  trip_1.png.bmp\n[RENAME] file2.png  ->  trip_2.png.bmp\n"},
        {"no files", {"plan", empty.path().native(), "--name", "trip"}, "(No files found in this folder)\n"},
        {"no files, in Chinese",
         {"--lang", "zh", "plan", empty.path().native(), "--name", "trip"},
         "(该文件夹下没有可处理的文件)\n"},
        {"Chinese from the locale",
         {"plan", "{F}", "--name", "trip", "--filter", "*.jpg", "--copy-to", out.path().native()},
         "[复制] a.jpg  ->  trip.jpg\n",
         {{"LANG", "zh_CN.UTF-8"}}},
        {"--lang over the locale",
         {"--lang", "en", "plan", "{F}", "--name", "trip", "--filter", "*.jpg"},
         "[RENAME] a.jpg  ->  trip.jpg\n",
         {{"LC_ALL", "zh_CN.UTF-8"}}},
    };
    const std::vector<std::string> before = folder.names();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Plan must write nothing: lines go to standard output, nothing to standard error, and the
        // folders and state stay as they were.
        const ProgramResult result = cli(with_folder(c.arguments, dir()), {}, false, c.environment);
        EXPECT_EQ(result.code, 0) << result.err;
        EXPECT_EQ(result.out, c.lines);
        EXPECT_EQ(result.err, "");
    }
    EXPECT_EQ(folder.names(), before);
    EXPECT_EQ(out.names(), std::vector<std::string>{});
    EXPECT_EQ(journals(), 0u);
}

TEST_F(SampleFolderCliTest, OnATerminalTheQuestionIsAskedAfterThePlan)
{
    struct Case {
        const char* typed;
        int code;
        Names names;
    };
    // "n", an empty line and end of input all decline with code 1 and leave the sample; "y" comes
    // last because it renames the files the other cases expect.
    const Case cases[] = {
        {"n\n", 1, sample},
        {"\n", 1, sample},
        {"\x04", 1, sample},  // Ctrl-D: the end of input
        {"y\n", 0, {"trip_1.jpg", "trip_2.txt", "trip_3.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.typed)));
        // The plan lines go to standard output and the question to standard error after them, so
        // each is checked by how it starts.
        const ProgramResult result = cli({"run", dir(), "--name", "trip"}, c.typed, true);
        EXPECT_EQ(result.code, c.code);
        EXPECT_TRUE(
            result.out.starts_with("[RENAME] a.jpg  ->  trip_1.jpg\n[RENAME] b.txt  ->  trip_2.txt\n"
                                   "[RENAME] c.png  ->  trip_3.png\n"))
            << result.out;
        EXPECT_TRUE(
            result.err.starts_with("This will process 3 files. Source folder:\n" + dir() + "\n\nContinue? [y/N] "))
            << result.err;
        EXPECT_EQ(folder.names(), c.names);
    }
    // Refused, the document says so, with nothing done and no journal.
    const ProgramResult refused = cli({"--json", "run", dir(), "--mode", "prefix", "--name", "x"}, "n\n", true);
    EXPECT_EQ(refused.code, 1);
    const nlohmann::json outcome = nlohmann::json::parse(refused.out)["outcome"];
    EXPECT_EQ(outcome["refused"], true);
    EXPECT_EQ(outcome["done"], 0);
    EXPECT_EQ(outcome["journal"], "none");
    // Only the Run that went ahead is kept: the others' journals went.
    const ProgramResult runs = cli({"--json", "runs"});
    EXPECT_EQ(nlohmann::json::parse(runs.out)["runs"].size(), 1u);
}

// The bytes a "_hex" field stands for.
std::string from_hex(const std::string& hex)
{
    // Reads two hex digits at a time; an odd last digit is dropped, an empty string gives no
    // bytes, and std::stoi throws on a pair that is not hex.
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

TEST_F(CliTest, JsonKeepsEveryNameRecoverableAndTellsTheOutcome)
{
    // A byte 0xE9 followed by '.' cannot be UTF-8, so this name can only be kept whole through its
    // bytes.
    const std::string latin1 = "caf\xe9.jpg";
    folder.write("a.jpg", "ay");
    folder.write(latin1, "cafe");
    folder.write("中文.txt", "zh");

    const ProgramResult plan = cli({"--json", "plan", dir(), "--name", "trip"});
    ASSERT_EQ(plan.code, 0) << plan.err;
    const nlohmann::json planned = nlohmann::json::parse(plan.out);
    EXPECT_EQ(planned["schema"], 1);
    EXPECT_EQ(planned["command"], "plan");
    EXPECT_EQ(planned["folder"], dir());
    EXPECT_EQ(planned["unchanged"], 0);
    ASSERT_EQ(planned["items"].size(), 3u);
    struct Want {
        std::string source;  // as the system has it
        const char* shown;
        const char* target;
    };
    // The shown name puts U+FFFD, the Unicode replacement character, where that byte was; the
    // expected order a, caf, 中文 matches the names' bytes.
    const Want wanted[] = {
        {"a.jpg", "a.jpg", "trip_1.jpg"},
        {latin1, "caf\uFFFD.jpg", "trip_2.jpg"},
        {"中文.txt", "中文.txt", "trip_3.txt"},
    };
    for (std::size_t i = 0; i < std::size(wanted); ++i) {
        const nlohmann::json& item = planned["items"][i];
        SCOPED_TRACE(item.dump());
        EXPECT_EQ(item["op"], "rename");
        EXPECT_EQ(item["source"], wanted[i].shown);
        EXPECT_EQ(item["target"], wanted[i].target);
        EXPECT_EQ(item["date_modified"], false);
        // A name with source_hex is taken from its bytes, any other from source itself, and either
        // way it must come back to the name the system holds.
        const std::string recovered =
            item.contains("source_hex") ? from_hex(item["source_hex"]) : std::string(item["source"]);
        EXPECT_EQ(recovered, wanted[i].source);
        // Only a name that is not UTF-8 has its bytes beside it.
        EXPECT_EQ(item.contains("source_hex"), wanted[i].source == latin1);
        EXPECT_FALSE(item.contains("target_hex"));
    }

    const ProgramResult run = cli({"--json", "run", dir(), "--name", "trip", "--yes"});
    ASSERT_EQ(run.code, 0) << run.err;
    const nlohmann::json ran = nlohmann::json::parse(run.out);
    EXPECT_EQ(ran["command"], "run");
    // The run's items must equal the plan's field for field, hex included.
    EXPECT_EQ(ran["items"], planned["items"]);
    EXPECT_EQ(ran["outcome"]["done"], 3);
    EXPECT_EQ(ran["outcome"]["failures"], nlohmann::json::array());
    EXPECT_EQ(ran["outcome"]["stopped"], false);
    EXPECT_EQ(ran["outcome"]["interrupted"], false);
    EXPECT_EQ(ran["outcome"]["journal"], "kept");
    EXPECT_EQ(folder.names(), (Names{"trip_1.jpg", "trip_2.jpg", "trip_3.txt"}));

    // An old name taken again meanwhile stays taken, and the undo says so,
    // in the system's own words: partly done.
    folder.write("a.jpg", "new");
    const ProgramResult undo = cli({"--json", "undo", "--yes"});
    EXPECT_EQ(undo.code, 2) << undo.err;
    const nlohmann::json undone = nlohmann::json::parse(undo.out);
    EXPECT_EQ(undone["command"], "undo");
    EXPECT_EQ(undone["folder"], dir());
    ASSERT_EQ(undone["items"].size(), 3u);
    EXPECT_EQ(undone["items"][1]["source_hex"], planned["items"][1]["source_hex"]);
    EXPECT_EQ(undone["outcome"]["done"], 2);
    EXPECT_EQ(undone["outcome"]["journal"], "kept");
    EXPECT_EQ(undone["outcome"]["failures"],
              nlohmann::json::parse(R"([{"source": "trip_1.jpg", "target": "a.jpg", "error": "File exists"}])"));
    EXPECT_EQ(folder.names(), (Names{"a.jpg", latin1, "trip_1.jpg", "中文.txt"}));
    // The new a.jpg keeps its own content; trip_1.jpg was not moved over it.
    EXPECT_EQ(folder.read("a.jpg"), "new");
}

}  // namespace
}  // namespace zolvane::testing
