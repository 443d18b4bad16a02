#include "cli/terminal/terminal.h"

#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <chrono>

namespace zolvane::terminal {
namespace {

HANDLE handle_of(Stream stream) { return GetStdHandle(stream == Stream::out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE); }

bool is_console(HANDLE handle)
{
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// Text that is not valid UTF-8 (or UTF-16) comes out with U+FFFD in its
// place, as the system's converters do without their strict flag.
std::wstring utf16_of(std::string_view utf8)
{
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int needed = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(needed > 0 ? needed : 0), L'\0');
    if (needed > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), needed);
    return out;
}

std::string utf8_of(std::wstring_view utf16)
{
    if (utf16.empty()) return {};
    const int size = static_cast<int>(utf16.size());
    const int needed = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(needed > 0 ? needed : 0), '\0');
    if (needed > 0) WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), needed, nullptr, nullptr);
    return out;
}

// Set once, before the handler is; the handler runs on a thread the system
// starts for it, where asking the stop source to stop is an ordinary call.
std::stop_source* interrupt_stop = nullptr;
std::atomic<bool> interrupt_came{false};

BOOL WINAPI on_control(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    // A second Ctrl-C ends the program as the system would: what was done
    // is in the journal, which survives that.
    if (interrupt_came.exchange(true)) return FALSE;
    interrupt_stop->request_stop();
    return TRUE;
}

}  // namespace

std::vector<std::string> utf8_arguments(int argc, char** argv)
{
    // argv holds the arguments in the ANSI code page, where a Chinese folder
    // name on an English system is lost; the system keeps them as UTF-16.
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return {argv, argv + argc};
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) arguments.push_back(utf8_of(wide[i]));
    LocalFree(wide);
    return arguments;
}

bool input_is_terminal() { return is_console(GetStdHandle(STD_INPUT_HANDLE)); }

bool is_terminal(Stream stream) { return is_console(handle_of(stream)); }

void write(Stream stream, std::string_view utf8)
{
    const HANDLE handle = handle_of(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
    if (is_console(handle)) {
        // The console shows Unicode whatever its code page.
        const std::wstring text = utf16_of(utf8);
        std::wstring_view rest = text;
        while (!rest.empty()) {
            // A console write of much more than this fails on some systems.
            const DWORD chunk = static_cast<DWORD>(rest.size() < 8192 ? rest.size() : 8192);
            DWORD written = 0;
            if (!WriteConsoleW(handle, rest.data(), chunk, &written, nullptr) || written == 0) return;
            rest.remove_prefix(written);
        }
        return;
    }
    while (!utf8.empty()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(utf8.size() < (1u << 20) ? utf8.size() : (1u << 20));
        if (!WriteFile(handle, utf8.data(), chunk, &written, nullptr) || written == 0) return;
        utf8.remove_prefix(written);
    }
}

bool read_line(std::string& line)
{
    line.clear();
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE) return false;
    if (is_console(input)) {
        std::wstring text;
        for (;;) {
            wchar_t c = 0;
            DWORD got = 0;
            // A Ctrl-C ends the read with nothing read.
            if (!ReadConsoleW(input, &c, 1, &got, nullptr) || got == 0 || interrupt_came) return false;
            if (c == L'\n') break;
            text += c;
        }
        if (!text.empty() && text.back() == L'\r') text.pop_back();
        line = utf8_of(text);
        return true;
    }
    // Byte by byte, so that nothing after the line end is taken from a
    // stream the caller may read on.
    for (;;) {
        char byte = 0;
        DWORD got = 0;
        if (!ReadFile(input, &byte, 1, &got, nullptr) || got == 0) {
            if (line.empty()) return false;
            break;
        }
        if (byte == '\n') break;
        line += byte;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

void stop_on_interrupt(std::stop_source stop)
{
    if (interrupt_stop != nullptr) return;
    // Kept for as long as the program runs: the handler may come at its end.
    interrupt_stop = new std::stop_source(std::move(stop));
    SetConsoleCtrlHandler(on_control, TRUE);
}

bool interrupted() { return interrupt_came; }

std::string user_language() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE ? "zh" : "en"; }

ProgressSurface standard_error_surface()
{
    ProgressSurface surface;
    const HANDLE handle = handle_of(Stream::err);
    DWORD mode = 0;
    // Consoles since Windows 10 take the escape that clears to the line's end
    // once asked to; older ones are erased with spaces.
    surface.erases_by_escape =
        GetConsoleMode(handle, &mode) != 0 && SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    surface.columns = [handle] {
        CONSOLE_SCREEN_BUFFER_INFO info;
        if (!GetConsoleScreenBufferInfo(handle, &info)) return 0;
        return static_cast<int>(info.srWindow.Right - info.srWindow.Left + 1);
    };
    surface.now_ms = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    surface.write = [](std::string_view text) { write(Stream::err, text); };
    return surface;
}

}  // namespace zolvane::terminal
