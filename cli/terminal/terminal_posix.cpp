#include "cli/terminal/terminal.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace zolvane::terminal {

std::vector<std::string> utf8_arguments(int argc, char** argv) { return {argv, argv + argc}; }

bool input_is_terminal() { return isatty(STDIN_FILENO) == 1; }

bool is_terminal(Stream stream) { return isatty(stream == Stream::out ? STDOUT_FILENO : STDERR_FILENO) == 1; }

void write(Stream stream, std::string_view utf8)
{
    std::FILE* file = stream == Stream::out ? stdout : stderr;
    std::fwrite(utf8.data(), 1, utf8.size(), file);
    std::fflush(file);
}

bool read_line(std::string& line) { return static_cast<bool>(std::getline(std::cin, line)); }

namespace {

std::stop_source interrupt_stop{std::nostopstate};
volatile std::sig_atomic_t interrupt_came = 0;

extern "C" void on_interrupt(int)
{
    interrupt_came = 1;
    interrupt_stop.request_stop();
}

}  // namespace

void stop_on_interrupt(std::stop_source stop)
{
    interrupt_stop = std::move(stop);
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

bool interrupted() { return interrupt_came != 0; }

std::string user_language()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return std::string_view(value).starts_with("zh") ? "zh" : "en";
        }
    }
    return "en";
}

ProgressLine::ProgressLine(bool shown) : _shown(shown) {}

ProgressLine::~ProgressLine() { clear(); }

void ProgressLine::show(std::string_view text)
{
    if (!_shown) {
        return;
    }
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    if (_drawn && now - _last_draw_ms < 200) {
        return;
    }
    _last_draw_ms = now;
    write(Stream::err, "\r\x1b[K" + std::string(text));
    _drawn = true;
}

void ProgressLine::clear()
{
    if (_drawn) {
        write(Stream::err, "\r\x1b[K");
        _drawn = false;
    }
}

}  // namespace zolvane::terminal
