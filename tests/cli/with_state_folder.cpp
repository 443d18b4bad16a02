// with_state_folder.exe FOLDER PROGRAM [ARGUMENTS...]: runs PROGRAM with
// LOCALAPPDATA set to FOLDER and the rest of this command line as its own,
// its standard streams this one's, and exits with its exit code. Under Wine
// a program started from outside gets LOCALAPPDATA from the prefix, whatever
// the environment says; one started by another Windows program inherits it,
// as on Windows.
#include <windows.h>

#include <shellapi.h>

#include <string>

namespace {

// The command line after its first `skip` arguments, exactly as typed.
const wchar_t* after_arguments(const wchar_t* line, int skip)
{
    for (int k = 0; k < skip; ++k) {
        bool quoted = false;
        while (*line == L' ' || *line == L'\t') ++line;
        while (*line != L'\0' && (quoted || (*line != L' ' && *line != L'\t'))) {
            if (*line == L'"') quoted = !quoted;
            ++line;
        }
    }
    while (*line == L' ' || *line == L'\t') ++line;
    return line;
}

}  // namespace

int main()
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count < 3) return 120;
    if (!SetEnvironmentVariableW(L"LOCALAPPDATA", arguments[1])) return 121;
    std::wstring line = after_arguments(GetCommandLineW(), 2);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        return 122;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 123;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}
