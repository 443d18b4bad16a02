#include "base/windows_path.h"

#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace zolvane::base {
namespace {

bool _is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

char32_t _upper_ascii(wchar_t c) { return c >= L'a' && c <= L'z' ? c - L'a' + L'A' : c; }

bool _equal_ignoring_ascii_case(std::wstring_view text, std::wstring_view upper)
{
    if (text.size() != upper.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (_upper_ascii(text[i]) != static_cast<char32_t>(upper[i])) return false;
    }
    return true;
}

// The system matches a device name against what stands before the first dot,
// spaces at its end left out: 'nul.txt', 'NUL .tar.gz' and 'Com1' all open a
// device.
bool _is_device_name(std::wstring_view name)
{
    std::wstring_view base = name.substr(0, name.find(L'.'));
    while (!base.empty() && base.back() == L' ') base.remove_suffix(1);
    for (const std::wstring_view device : {L"CON", L"PRN", L"AUX", L"NUL"}) {
        if (_equal_ignoring_ascii_case(base, device)) return true;
    }
    if (base.size() != 4) return false;
    const bool port =
        _equal_ignoring_ascii_case(base.substr(0, 3), L"COM") || _equal_ignoring_ascii_case(base.substr(0, 3), L"LPT");
    const wchar_t digit = base[3];
    // U+00B9, U+00B2, U+00B3: the superscript one, two and three.
    return port && ((digit >= L'1' && digit <= L'9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3);
}

bool _has_prefix(std::wstring_view path)
{
    return path.size() >= 4 && (path[0] == L'\\' && (path[1] == L'\\' || path[1] == L'?') &&
                                (path[2] == L'?' || path[2] == L'.') && path[3] == L'\\');
}

bool _has_drive(std::wstring_view path)
{
    return path.size() >= 3 && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
           path[1] == L':' && _is_separator(path[2]);
}

bool _is_unc(std::wstring_view path) { return path.size() >= 2 && _is_separator(path[0]) && _is_separator(path[1]); }

std::vector<std::wstring_view> _components(std::wstring_view text)
{
    std::vector<std::wstring_view> parts;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = at;
        while (end < text.size() && !_is_separator(text[end])) ++end;
        parts.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

}  // namespace

bool windows_can_hold(std::wstring_view name)
{
    if (name.empty()) return false;
    for (const wchar_t c : name) {
        if (c < 0x20 || std::wstring_view(L"<>:\"/\\|?*").find(c) != std::wstring_view::npos) return false;
    }
    if (name.back() == L'.' || name.back() == L' ') return false;
    return !_is_device_name(name);
}

std::wstring long_path_form(std::wstring_view path)
{
    if (_has_prefix(path)) return std::wstring(path);
    std::wstring result;
    std::size_t fixed = 0;  // components ".." cannot climb above: the drive, or server and share
    std::vector<std::wstring_view> kept;
    if (_has_drive(path)) {
        result = L"\\\\?\\";
        result.append(path.substr(0, 2));
        kept.push_back(L"");  // so the root keeps its backslash
        fixed = 1;
        path.remove_prefix(3);
    } else if (_is_unc(path)) {
        result = L"\\\\?\\UNC";
        path.remove_prefix(2);
        fixed = 2;
    } else {
        return std::wstring(path);
    }
    for (const std::wstring_view part : _components(path)) {
        if (part.empty() && kept.size() >= fixed) continue;
        if (part == L".") continue;
        if (part == L"..") {
            if (kept.size() > fixed) kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    for (const std::wstring_view part : kept) {
        if (!part.empty()) result.append(1, L'\\').append(part);
    }
    // The root of a drive or share is its folder only with the backslash.
    if (kept.size() <= fixed) result.append(1, L'\\');
    return result;
}

#ifdef _WIN32

namespace {

std::wstring _full_path_of(const wchar_t* relative)
{
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = GetFullPathNameW(relative, static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (size == 0) return relative;
        if (size < full.size()) {
            full.resize(size);
            return full;
        }
        full.resize(size);
    }
}

}  // namespace

std::wstring system_path(const std::filesystem::path& path)
{
    const std::wstring& text = path.native();
    if (_has_prefix(text) || _has_drive(text) || _is_unc(text)) return long_path_form(text);
    // Only the folder it is relative to comes from the system, which would
    // also trim a name's trailing dots and spaces.
    std::wstring full;
    std::wstring_view rest = text;
    if (text.size() >= 2 && text[1] == L':') {
        full = _full_path_of(text.substr(0, 2).c_str());  // that drive's current folder
        rest.remove_prefix(2);
    } else if (!text.empty() && _is_separator(text[0])) {
        full = _full_path_of(L"\\");  // the current drive's root
    } else {
        full = _full_path_of(L".");
    }
    full.append(1, L'\\').append(rest);
    return long_path_form(full);
}

#endif

}  // namespace zolvane::base
