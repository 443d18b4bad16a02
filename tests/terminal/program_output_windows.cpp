/*
 * On Windows: finds this program's path and builds a UTF-16 command line with each UTF-8 argument
 * converted and double-quoted. It starts the program with standard output on an anonymous pipe and
 * reads the pipe to its end. It then waits for the program and turns a nonzero exit code into a
 * "child:" text.
 */
#include "tests/terminal/program_output.h"

#include <windows.h>

#include <filesystem>

namespace zolvane::testing {
namespace {

std::wstring utf16_of(const std::string& utf8)
{
    // Going through a u8string path reads the bytes as UTF-8 whatever the ANSI code page, and
    // native() on Windows gives UTF-16.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).native();
}

// Quoted as CommandLineToArgvW reads it back, for arguments without quotes
// or trailing backslashes, which is all the tests hand over.
std::wstring quoted(const std::wstring& argument) { return L"\"" + argument + L"\""; }

}  // namespace

std::string output_of_this_program(const std::vector<std::string>& arguments)
{
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    // A length equal to MAX_PATH means the name was cut short.
    if (length == 0 || length == MAX_PATH) return "child: no name of this program";
    std::wstring command_line = quoted(self);
    for (const std::string& argument : arguments) command_line += L" " + quoted(utf16_of(argument));

    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherited, 0)) return "child: no pipe";
    // Only the write end is handed to the child. The read end stays with this process.
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write_end;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessW(self, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    // The parent's copy of the write end is closed at once. Otherwise this process would itself
    // keep a writer open, and ReadFile would never see the end of the pipe.
    CloseHandle(write_end);
    if (!started) {
        CloseHandle(read_end);
        return "child: not started";
    }
    std::string output;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0) output.append(buffer, got);
    CloseHandle(read_end);
    // The wait comes after the reading, so a child that fills the pipe is never left blocked while
    // this process waits.
    WaitForSingleObject(process.hProcess, INFINITE);
    // Starting at 1 makes a failed GetExitCodeProcess count as a failure.
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    if (status != 0) return "child: ended with status " + std::to_string(status) + " after '" + output + "'";
    return output;
}

}  // namespace zolvane::testing
