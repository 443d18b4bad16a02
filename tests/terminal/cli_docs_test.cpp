/*
 * Checks that the manual page and the shell completion scripts made from a CLI11 option table are
 * accepted by the real tools and offer exactly what the table offers. TestApp builds one table in
 * the program's shape. Each test writes the output of man_page or completion_script into a
 * TempFolder and hands the file to groff, man, bash, fish, zsh or pwsh through output_of, which
 * runs a shell command over popen. quoted turns every path and word into a single shell argument.
 * A test skips when the tool it needs is not installed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/terminal/cli_docs.h"
#include "tests/support/temp_folder.h"

namespace zolvane::terminal {
namespace {

namespace fs = std::filesystem;

// An option table of the program's shape: commands with positional folders,
// options with choices, a folder option, flags, a hidden command and a
// hidden option, and the exit codes in the footer.
struct TestApp {
    // The name line on the page must show this description after "zolvane-cli - " with its first
    // letter lowered, as the expected text in the man page test shows.
    CLI::App app{"Give all files of a folder new names in one go", "zolvane-cli"};
    // Every option binds to this one string and every flag to the one bool below. Nothing is ever
    // parsed, so only the table matters, not the values.
    std::string text;
    bool flag = false;

    TestApp()
    {
        app.require_subcommand(1);
        // --lang sits on the top level. That is why the bash row "zolvane-cli --lang zh u" still
        // offers the command undo after the option's value, and why an empty word at the top
        // offers --lang beside --help and -h.
        app.add_option("--lang", text, "Language of the messages")->check(CLI::IsMember({"en", "zh"}));
        // The man page test expects these lines under EXIT STATUS. The two-line entry for 2 must
        // come out joined as "partly done: some items failed, or stopped part-way".
        app.footer(
            "Exit codes:\n"
            "  0    everything done, or the plan made\n"
            "  1    nothing done\n"
            "  2    partly done: some items failed,\n"
            "       or stopped part-way\n"
            "  64   usage: unknown option or missing value\n"
            "  130  stopped by Ctrl-C");
        // plan and run share every option. Only run adds -y,--yes, which the bash row "run --y"
        // relies on.
        for (const char* name : {"plan", "run"}) {
            CLI::App* command =
                app.add_subcommand(name, std::string(name) == "plan" ? "Print the plan and touch nothing"
                                                                     : "Carry out the plan after one question");
            // A required positional with type name FOLDER. Bash must complete it with folders
            // only, so photo.txt in the test folder is never offered.
            command->add_option("folder", text, "The folder whose files get new names")
                ->required()
                ->type_name("FOLDER");
            // The IsMember choices are what both bash and fish offer after -m or --mode. They come
            // out sorted, so the order written here does not matter.
            command->add_option("-m,--mode", text, "How the new names are made")
                ->type_name("MODE")
                ->check(CLI::IsMember({"replace-all", "prefix", "suffix", "partial", "date"}));
            // --name has no type name and no check, so the bash row "plan --name ''" expects
            // nothing to be offered.
            command->add_option("--name", text, "The new name, the keywords or the text before the date");
            // The DIR type name makes bash offer folders after --copy-to, as in the row "plan
            // --copy-to ph".
            command->add_option("--copy-to", text, "Copy into this folder instead of renaming")->type_name("DIR");
            command->add_option("--scope-chars", text, "How many characters the scope takes")->type_name("N");
            // The help text holds both kinds of quote, which the page must carry through. The
            // rendered page shows it with a closing period added.
            command->add_flag("--ignore-case", flag, "Letter case does not matter (\"A\" is 'a')");
            // An empty group hides the option from help. Neither the man page nor fish's "--deb"
            // completion may show it.
            command->add_option("--debug-trace", text, "Not for users")->group("");
            if (std::string(name) == "run") command->add_flag("-y,--yes", flag, "Answer yes to the question");
        }
        // runs shares the prefix "r" with run, so the bash and fish rows for "r" both expect run
        // and runs.
        app.add_subcommand("runs", "List the kept runs, newest first");
        app.add_subcommand("undo", "Take back the last run")->add_flag("-y,--yes", flag, "Answer yes");
        // The shell choices are checked by the bash row "completion f", which gives fish, and by
        // the fish row that lists all four.
        app.add_subcommand("completion", "Print a completion script for a shell")
            ->add_option("shell", text, "The shell")
            ->required()
            ->check(CLI::IsMember({"bash", "zsh", "fish", "powershell"}));
        // The command is hidden by the empty group. The page must not show "man-page", and fish's
        // "man-" must offer nothing.
        app.add_subcommand("man-page", "The manual page")->group("");
    }
};

// Wraps the text in single quotes, inside which the shell expands nothing. Each inner quote
// becomes '\'' (close, escaped quote, reopen), so it's comes out as 'it'\''s'.
std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// What a shell command writes on standard output (standard error with it
// where asked), and whether it ended with status 0.
std::string output_of(const std::string& command, bool* ok = nullptr)
{
    // popen runs the command through /bin/sh. Standard error reaches the pipe only when the
    // command itself adds 2>&1. A failed popen yields "no pipe", which no test expects, so the
    // test fails.
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return "no pipe";
    std::string output;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    // pclose waits for the shell and returns its status. Any value other than 0, including -1 for
    // a failure, counts as not ok.
    const int status = ::pclose(pipe);
    if (ok != nullptr) *ok = status == 0;
    return output;
}

// command -v prints the program's path when it is found and nothing otherwise. Errors go to
// /dev/null, so empty output means the program is absent.
bool installed(const std::string& program) { return output_of("command -v " + program + " 2>/dev/null") != ""; }

// Binary mode keeps the bytes as they are. The temporary stream is flushed and closed at the end
// of the statement, before any tool reads the file.
void write_file(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

TEST(ManPageTest, GroffReadsItWithoutAWarningAndItShowsEveryOfferedOption)
{
    if (!installed("groff")) GTEST_SKIP() << "groff is not installed";
    const TestApp test;
    // The folder, and the page in it, is removed when the test ends.
    testing::TempFolder folder;
    const fs::path page = folder / "zolvane-cli.1";
    write_file(page, man_page(test.app, "1.2.3"));

    bool ok = false;
    // -ww turns on every warning and -z throws away the formatted output, so only warnings reach
    // the pipe. They must be empty, and groff must end with status 0.
    const std::string warnings = output_of("groff -man -Tutf8 -ww -z " + quoted(page.string()) + " 2>&1", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(warnings, "");
    if (installed("man")) {
        // The order "2>&1 >/dev/null" sends standard error to the pipe first and then standard
        // output to /dev/null, so only man's warnings are compared.
        EXPECT_EQ(output_of("LC_ALL=C.UTF-8 MANROFFSEQ='' man --warnings -E UTF-8 -l " + quoted(page.string()) +
                            " 2>&1 >/dev/null"),
                  "");
    }

    // Rendered as a reader sees it, without the overstriking of bold text.
    const std::string text = output_of("groff -man -Tutf8 -P-cbou " + quoted(page.string()) + " 2>/dev/null");
    // Besides the table's own text, the page must carry text the table does not hold: FILES with
    // .local/state/zolvane, SEE ALSO zolvane(1), and the version handed to man_page. Each help
    // text must end with a period.
    for (const char* shown : {"zolvane-cli - give all files of a folder new names in one go",
                              "SYNOPSIS",
                              "zolvane-cli plan",
                              "zolvane-cli run",
                              "zolvane-cli runs",
                              "zolvane-cli undo",
                              "zolvane-cli completion",
                              "--lang",
                              "-m, --mode MODE",
                              "--name",
                              "--copy-to DIR",
                              "--scope-chars N",
                              "--ignore-case",
                              "-y, --yes",
                              "FOLDER",
                              "replace-all",
                              "partial",
                              "powershell",
                              "How the new names are made.",
                              "Letter case does not matter (\"A\" is 'a').",
                              "EXIT STATUS",
                              "130",
                              "stopped by Ctrl-C",
                              "partly done: some items failed, or stopped part-way",
                              "FILES",
                              ".local/state/zolvane",
                              "SEE ALSO",
                              "zolvane(1)",
                              "1.2.3"}) {
        // The whole rendered page goes into the message so a missing piece can be found.
        EXPECT_NE(text.find(shown), std::string::npos) << "the page lacks: " << shown << "\n" << text;
    }
    // The hidden option, the hidden command and the hidden option's help must all stay off the
    // page.
    for (const char* left_out : {"--debug-trace", "man-page", "Not for users"}) {
        EXPECT_EQ(text.find(left_out), std::string::npos) << "the page shows: " << left_out;
    }
}

// The bash script sourced into a bash child and asked as bash asks it:
// COMP_WORDS up to the word in hand, COMP_CWORD at it.
TEST(BashCompletionTest, CommandsOptionsTheirChoicesAndFoldersAreOffered)
{
    if (!installed("bash")) GTEST_SKIP() << "bash is not installed";
    const TestApp test;
    // "ph" matches both folders and photo.txt, so the rows that expect only the two folders prove
    // that files are left out.
    const testing::TempFolder folder{testing::subfolder("photos"), testing::subfolder("photo album"),
                                     testing::file("photo.txt")};
    const fs::path script = folder / "completion.bash";
    write_file(script, completion_script(test.app, Shell::bash));
    const std::string ph = (folder / "ph").string();
    // Folder completions come back as full paths, sorted by bytes. "photo album" comes before
    // "photos" because a space sorts before 's'.
    const std::string folders = (folder / "photo album").string() + "\n" + (folder / "photos").string() + "\n";

    struct Row {
        std::vector<std::string> words;  // the last one is the word in hand
        std::string offered;             // sorted, a line each
    };
    // Rows with "=" as a word of its own follow how bash splits "--mode=s" into "--mode", "=" and
    // "s". A word after an already filled folder, or after --name, offers nothing.
    const Row rows[] = {
        {{"zolvane-cli", "r"}, "run\nruns\n"},
        {{"zolvane-cli", ""}, "--help\n--lang\n-h\ncompletion\nplan\nrun\nruns\nundo\n"},
        {{"zolvane-cli", "--lang", "zh", "u"}, "undo\n"},
        {{"zolvane-cli", "plan", "--mode", "p"}, "partial\nprefix\n"},
        {{"zolvane-cli", "run", "-m", ""}, "date\npartial\nprefix\nreplace-all\nsuffix\n"},
        {{"zolvane-cli", "plan", "--mode", "=", "s"}, "suffix\n"},
        {{"zolvane-cli", "plan", "--mode", "="}, "date\npartial\nprefix\nreplace-all\nsuffix\n"},
        {{"zolvane-cli", "plan", "--ig"}, "--ignore-case\n"},
        {{"zolvane-cli", "plan", "-"}, "--copy-to\n--ignore-case\n--mode\n--name\n--scope-chars\n-m\n"},
        {{"zolvane-cli", "run", "--y"}, "--yes\n"},
        {{"zolvane-cli", "completion", "f"}, "fish\n"},
        {{"zolvane-cli", "plan", ph}, folders},
        {{"zolvane-cli", "plan", "--copy-to", ph}, folders},
        {{"zolvane-cli", "run", "-y", "--mode", "prefix", "--name", "x", ph}, folders},
        {{"zolvane-cli", "run", "--mode=prefix", ph}, folders},
        {{"zolvane-cli", "plan", "--name", ""}, ""},
        {{"zolvane-cli", "plan", "/some/folder", ph}, ""},
    };
    // Sources the script named in $1 and takes the remaining arguments as COMP_WORDS, with
    // COMP_CWORD at the last one. It calls _zolvane_cli and prints the replies one per line in
    // byte order. The (( )) guard keeps an empty reply from printing an empty line. The explicit
    // exit 0 cancels the status 1 the guard leaves behind, so a nonzero status comes only from a
    // fault.
    const fs::path asker = folder / "ask.bash";
    write_file(asker,
               "source \"$1\"; shift\n"
               "COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1))\n"
               "_zolvane_cli\n"
               "(( ${#COMPREPLY[@]} )) && printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort\n"
               "exit 0\n");
    for (const Row& row : rows) {
        // --norc and --noprofile keep the user's start-up files from adding functions or settings
        // that could change the replies.
        std::string command = "bash --norc --noprofile " + quoted(asker.string()) + " " + quoted(script.string());
        std::string trace;
        for (const std::string& word : row.words) {
            command += " " + quoted(word);
            // Brackets make an empty word visible in the trace.
            trace += "[" + word + "]";
        }
        SCOPED_TRACE(trace);
        bool ok = false;
        // Standard error is merged in, so any bash error message makes the output differ from the
        // expected replies.
        EXPECT_EQ(output_of(command + " 2>&1", &ok), row.offered);
        EXPECT_TRUE(ok);
    }
}

// The shells this machine may not have: their scripts are at least read by
// the shell without a fault.
// fish asked as it asks when Tab is pressed (complete -C): the commands, an
// option's choices and the options of a command; the hidden ones never.
TEST(FishCompletionTest, CommandsOptionsAndTheirChoicesAreOffered)
{
    if (!installed("fish")) GTEST_SKIP() << "fish is not installed";
    const TestApp test;
    testing::TempFolder folder;
    const fs::path script = folder / "completion.fish";
    write_file(script, completion_script(test.app, Shell::fish));
    struct Row {
        const char* line;
        std::vector<std::string> offered;  // the first column of each answer, sorted
    } rows[] = {
        {"zolvane-cli r", {"run", "runs"}},
        {"zolvane-cli run --mode ", {"date", "partial", "prefix", "replace-all", "suffix"}},
        {"zolvane-cli plan --sc", {"--scope-chars"}},
        {"zolvane-cli plan --deb", {}},
        {"zolvane-cli man-", {}},
        {"zolvane-cli completion ", {"bash", "fish", "powershell", "zsh"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        bool ok = false;
        // Two levels of quoting: the script path and the line are quoted for fish inside a command
        // that is quoted again for /bin/sh. cut -f1 keeps the first tab-separated column, dropping
        // the descriptions. A line ending in a space asks for the next word.
        const std::string answer = output_of("fish --no-config -c " +
                                                 quoted("source " + quoted(script.string()) + "; complete -C " +
                                                        quoted(row.line) + " | cut -f1 | sort") +
                                                 " 2>&1",
                                             &ok);
        EXPECT_TRUE(ok);
        std::vector<std::string> offered;
        std::istringstream lines(answer);
        // An empty answer gives an empty vector, which matches the rows that expect nothing.
        for (std::string line; std::getline(lines, line);) offered.push_back(line);
        EXPECT_EQ(offered, row.offered) << answer;
    }
}

TEST(CompletionScriptTest, ZshFishAndPowerShellReadTheirScripts)
{
    const TestApp test;
    testing::TempFolder folder;
    struct Row {
        const char* shell;
        Shell which;
        const char* check;  // the shell's own syntax check
    };
    // Each check reads the script without running it. zsh -n and fish --no-execute do so by flag,
    // and the pwsh row uses the PowerShell parser. Each must print nothing and end with status 0.
    const Row rows[] = {
        {"zsh", Shell::zsh, "zsh -n"},
        {"fish", Shell::fish, "fish --no-execute"},
        {"pwsh", Shell::powershell,
         "pwsh -NoProfile -Command '$e = $null; [System.Management.Automation.Language.Parser]::ParseFile($args[0], "
         "[ref]$null, [ref]$e) | Out-Null; if ($e.Count) { $e; exit 1 }'"},
    };
    // A row whose shell is missing is passed over. The test reports a skip only when not one shell
    // was checked.
    int checked = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shell);
        if (!installed(row.shell)) continue;
        const fs::path script = folder / (std::string("completion.") + row.shell);
        write_file(script, completion_script(test.app, row.which));
        bool ok = false;
        EXPECT_EQ(output_of(std::string(row.check) + " " + quoted(script.string()) + " 2>&1", &ok), "");
        EXPECT_TRUE(ok);
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "none of zsh, fish and pwsh is installed";
}

}  // namespace
}  // namespace zolvane::terminal
