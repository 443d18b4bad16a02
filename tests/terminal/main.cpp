#include <gtest/gtest.h>

#include <string_view>

#include "cli/terminal/terminal.h"

// Run with --print-arguments, the program writes each argument after it on a
// line of its own, as the terminal library reads them, and ends: the tests
// start it so to see what a child is handed.
int main(int argc, char** argv)
{
    if (argc > 1 && std::string_view(argv[1]) == "--print-arguments") {
        const std::vector<std::string> arguments = zolvane::terminal::utf8_arguments(argc, argv);
        for (std::size_t i = 2; i < arguments.size(); ++i) {
            zolvane::terminal::write(zolvane::terminal::Stream::out, arguments[i] + "\n");
        }
        return 0;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
