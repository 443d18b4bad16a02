#include "carry/run_resolver.h"

#include <string>

#include <windows.h>

#include "base/unicode_case.h"
#include "base/windows_path.h"
#include "base/system_call.h"

namespace zolvane::carry_detail {

namespace fs = std::filesystem;

namespace {

// The system's own path of an entry, links followed, from a handle opened in
// the long path form, where mingw's std::filesystem goes through the C
// library, bound to 260 characters. Wine names no path longer
// than that (ERROR_MORE_DATA at any buffer size); there the entry's long path
// form stands in, the same text for every item in that folder.
std::wstring _final_path(const std::wstring& long_path, std::error_code& ec)
{
    const base::OwnedHandle entry(CreateFileW(long_path.c_str(), 0,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!entry.valid()) {
        ec = base::last_error();
        return {};
    }
    std::wstring text(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = GetFinalPathNameByHandleW(entry.get(), text.data(), static_cast<DWORD>(text.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (size == 0) {
            if (GetLastError() == ERROR_MORE_DATA) {
                text = long_path;
            } else {
                ec = base::last_error();
                text.clear();
            }
            break;
        }
        if (size < text.size()) {
            text.resize(size);
            break;
        }
        text.resize(size);
    }
    return text;
}

// Lower-cased by the planner's own table, code point by code point, so that
// Run finds two paths the same exactly when the plan's comparison would.
std::u32string _lowered(const std::wstring& text)
{
    std::u32string lowered;
    lowered.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char16_t>(text[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            const char32_t low = static_cast<char16_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        lowered += base::simple_lower(c);
    }
    return lowered;
}

}  // namespace

RunResolver::Text RunResolver::_followed(const fs::path& path, std::error_code& ec)
{
    return _final_path(base::system_path(path), ec);
}

RunResolver::Text RunResolver::_folder_followed(const Text& folder, std::error_code& ec)
{
    return _final_path(folder, ec);
}

RunResolver::Text RunResolver::_in_resolved_folder(const fs::path& path, std::error_code& ec)
{
    // The long path form is absolute with its dots resolved, so its last
    // component is the name.
    const Text full = base::system_path(path);
    const std::size_t slash = full.rfind(L'\\');
    if (slash == Text::npos || slash + 1 == full.size()) {
        return _final_path(full, ec);
    }
    // A drive's root keeps its backslash: '\\?\C:' alone is the volume.
    const std::size_t folder_end = slash > 0 && full[slash - 1] == L':' ? slash + 1 : slash;
    const Text* folder = _resolved(TextView(full).substr(0, folder_end), ec);
    if (folder == nullptr) {
        return {};
    }
    return _joined(*folder, TextView(full).substr(slash + 1));
}

bool same_path(const RunResolver::Text& a, const RunResolver::Text& b) { return _lowered(a) == _lowered(b); }

// mingw's std::filesystem reports the C library's codes, whose texts exist in
// English only; the system's own code for the same entry is described in the
// user's language.
std::error_code system_code(const fs::path& path, const std::error_code& ec)
{
    if (ec.category() == std::system_category() ||
        GetFileAttributesW(base::system_path(path).c_str()) != INVALID_FILE_ATTRIBUTES) {
        return ec;
    }
    return base::last_error();
}

}  // namespace zolvane::carry_detail
