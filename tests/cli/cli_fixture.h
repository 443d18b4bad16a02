/*
 * Gives each CLI test its own state folder and work folder, and turns an argument list into a
 * ProgramCall for the zolvane-cli binary with a fixed environment. call builds the call for tests
 * that must act on the program while it runs, cli runs it to the end, and journals counts what
 * runs left behind in the state folder.
 */
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

namespace zolvane::testing {

using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// zolvane-cli started as a script starts it: its state folder this test's
// own, the language left to --lang (the locale English), times in UTC.
class CliTest : public ::testing::Test {
protected:
    [[nodiscard]] ProgramCall call(const std::vector<std::string>& arguments, std::string input = {},
                                   bool terminal = false, const Environment& extra = {}) const
    {
        ProgramCall call;
        call.arguments.push_back(ZOLVANE_CLI);
        call.arguments.insert(call.arguments.end(), arguments.begin(), arguments.end());
        // State goes to this test's own folder, so journals never carry from one test into
        // another; LC_ALL and LC_MESSAGES get no value because either would outrank LANG, and TZ
        // fixes the times that date names and run listings show.
        call.environment = {{"XDG_STATE_HOME", state_home.path().native()},
                            {"LC_ALL", std::nullopt},
                            {"LC_MESSAGES", std::nullopt},
                            {"LANG", "C.UTF-8"},
                            {"TZ", "UTC"}};
        // A test's extra entries come after these defaults, which is how the locale cases put in
        // their own LANG or LC_ALL.
        call.environment.insert(call.environment.end(), extra.begin(), extra.end());
        call.input = std::move(input);
        call.input_terminal = terminal;
        return call;
    }

    [[nodiscard]] ProgramResult cli(const std::vector<std::string>& arguments, std::string input = {},
                                    bool terminal = false, const Environment& extra = {}) const
    {
        return run_program(call(arguments, std::move(input), terminal, extra));
    }

    // The journals kept in the state folder.
    [[nodiscard]] std::size_t journals() const
    {
        const std::filesystem::path folder = state_home.path() / "zolvane";
        std::error_code ec;
        std::size_t count = 0;
        // A state folder not made yet sets ec at once and counts 0; every entry counts, whatever
        // its kind.
        for (auto it = std::filesystem::directory_iterator(folder, ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            ++count;
        }
        return count;
    }

    [[nodiscard]] std::string dir() const { return folder.path().native(); }

    TempFolder state_home;
    TempFolder folder;
};

}  // namespace zolvane::testing
