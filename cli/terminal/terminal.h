#pragma once

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace zolvane::terminal {

enum class Stream { out, err };

// The program's arguments as UTF-8; on Windows read from the system as UTF-16,
// so that folder names outside the console's code page arrive whole.
[[nodiscard]] std::vector<std::string> utf8_arguments(int argc, char** argv);

[[nodiscard]] bool input_is_terminal();
[[nodiscard]] bool is_terminal(Stream stream);

// Writes UTF-8 text: to a console as Unicode, redirected as the UTF-8 bytes.
// Unbuffered: each call is written whole before it returns, so a text should
// hold whole characters.
void write(Stream stream, std::string_view utf8);

// One line of standard input without its line end, as UTF-8; false at its end
// or after a Ctrl-C. Reads the system's input itself: do not mix it with
// std::cin.
[[nodiscard]] bool read_line(std::string& line);

// From here on the first Ctrl-C asks `stop` to stop (and nothing else) and
// ends a read_line that waits; `interrupted()` tells afterwards whether it
// came. A second Ctrl-C ends the program as the system would, for a user who
// will not wait for the next safe point. Called once; later calls do nothing.
void stop_on_interrupt(std::stop_source stop);
[[nodiscard]] bool interrupted();

// "zh" where the user's locale is Chinese, else "en".
[[nodiscard]] std::string user_language();

// How many columns `utf8` takes on a terminal: East Asian wide and full-width
// characters two, combining marks none, everything else one.
[[nodiscard]] int display_width(std::string_view utf8);
// `utf8` cut to at most `columns` columns, whole characters only, with every
// control character (a name may hold a line break) shown as '?' and every
// byte that is not UTF-8 as U+FFFD, so that it stays on one line.
[[nodiscard]] std::string fitted_to_width(std::string_view utf8, int columns);

// Where a progress line is drawn: the system's standard error and clock, or a
// test's own.
struct ProgressSurface {
    std::function<int()> columns;  // the terminal's width; 0 when unknown
    std::function<long long()> now_ms;
    std::function<void(std::string_view)> write;
    // False where the console takes no escape sequences: the line is then
    // erased with spaces.
    bool erases_by_escape = true;
};
// Standard error of this process.
[[nodiscard]] ProgressSurface standard_error_surface();

// One line on standard error, redrawn in place at most a few times a second;
// shows nothing where `shown` is false.
class ProgressLine {
public:
    explicit ProgressLine(bool shown);
    ProgressLine(bool shown, ProgressSurface surface);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void show(std::string_view text);
    // Takes the line away, so that what follows starts on a clean line.
    void clear();

    // The shortest time between two drawings.
    static constexpr long long redraw_ms = 200;

private:
    bool _shown;
    bool _drawn = false;
    long long _last_draw_ms = 0;
    int _drawn_columns = 0;
    ProgressSurface _surface;
};

}  // namespace zolvane::terminal
