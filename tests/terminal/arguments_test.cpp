#include <gtest/gtest.h>

#include "tests/terminal/program_output.h"

namespace zolvane::testing {
namespace {

// A child handed names outside any one code page reads them back whole, and
// what it writes into a pipe arrives as their UTF-8 bytes.
TEST(ArgumentsTest, ChineseAndOtherNamesArriveWholeAndAreWrittenAsUtf8WhenRedirected)
{
    const std::vector<std::string> arguments = {"照片 2024", "Ünïcödé", "a b", "日本語.jpg", "한국어", "😀"};
    std::string expected;
    for (const std::string& argument : arguments) expected += argument + "\n";
    std::vector<std::string> command = {"--print-arguments"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(output_of_this_program(command), expected);
}

}  // namespace
}  // namespace zolvane::testing
