#include "base/error_text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace zolvane {
namespace {

std::string without_trailing_break(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

#ifdef _WIN32
std::string utf8_of(const wchar_t* text, int size)
{
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(needed > 0 ? needed : 0), '\0');
    if (needed > 0) WideCharToMultiByte(CP_UTF8, 0, text, size, out.data(), needed, nullptr, nullptr);
    return out;
}

std::string system_description(DWORD code)
{
    wchar_t* buffer = nullptr;
    // Language 0: the user's own language, else English, as Windows chooses.
    const DWORD size =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (size == 0 || buffer == nullptr) return {};
    std::string text = utf8_of(buffer, static_cast<int>(size));
    LocalFree(buffer);
    return text;
}
#endif

}  // namespace

std::string error_text(const std::error_code& ec)
{
#ifdef _WIN32
    if (ec.category() == std::system_category()) {
        std::string text = without_trailing_break(system_description(static_cast<DWORD>(ec.value())));
        if (!text.empty()) return text;
        return "Error " + std::to_string(ec.value());
    }
#endif
    // Elsewhere, and for the C library's codes on Windows, the standard
    // library's text: the C library's strerror, in the locale's encoding,
    // which is UTF-8 wherever a desktop runs.
    return without_trailing_break(ec.message());
}

bool means_absent(const std::error_code& ec)
{
#ifdef _WIN32
    // The category first: mingw's library reports a missing entry as the C
    // library's ENOENT, whose value 2 is also ERROR_FILE_NOT_FOUND's.
    if (ec.category() == std::system_category()) {
        switch (ec.value()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_NOT_READY:
        case ERROR_BAD_NETPATH:
        case ERROR_INVALID_DRIVE:
        case ERROR_INVALID_NAME:
        case ERROR_CANT_RESOLVE_FILENAME: return true;
        }
    }
#endif
    return ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
}

}  // namespace zolvane
