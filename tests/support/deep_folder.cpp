/*
 * Builds a folder chain longer than 300 characters and reads, writes, lists and removes files in
 * it only through the wide Windows calls, passing each path through base::system_path first.
 * Failures become std::runtime_error carrying GetLastError and the path as UTF-8, and the
 * destructor walks the chain from its top with _remove_tree.
 */
#include "tests/support/deep_folder.h"

#include <windows.h>

#include <stdexcept>

#include "base/joined_name.h"
#include "base/windows_path.h"

namespace zolvane::testing {

namespace fs = std::filesystem;
using base::system_path;

namespace {

std::string _utf8(std::wstring_view text)
{
    const std::u8string bytes = fs::path(text).u8string();
    return std::string(bytes.begin(), bytes.end());
}

std::runtime_error _failure(const std::string& what, const fs::path& path)
{
    // GetLastError is read here, so this must be called right after the failing call, before
    // another call resets it.
    return std::runtime_error(what + " failed (" + std::to_string(GetLastError()) + "): " + _utf8(path.native()));
}

template <typename Each>
void _for_each_entry(const fs::path& folder, Each each)
{
    WIN32_FIND_DATAW found;
    // The pattern matches every entry, and "." and ".." are skipped below so the walk never climbs
    // back up.
    const HANDLE search = FindFirstFileW((system_path(folder) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) throw _failure("FindFirstFileW", folder);
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") each(name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

void _remove_tree(const fs::path& folder)
{
    _for_each_entry(folder, [&](std::wstring_view name, bool is_folder) {
        const fs::path entry(folder.native() + L"\\" + std::wstring(name));
        if (is_folder) {
            _remove_tree(entry);
        } else {
            // Attributes are reset first because DeleteFileW refuses a read-only file.
            SetFileAttributesW(system_path(entry).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(system_path(entry).c_str());
        }
    });
    // Children are removed first because RemoveDirectoryW takes only empty folders.
    RemoveDirectoryW(system_path(folder).c_str());
}

}  // namespace

DeepFolder::DeepFolder(const fs::path& base)
{
    // _top is kept apart from _path so the destructor can remove the whole chain.
    _top = base / (L"deep-" + std::wstring(60, L'd'));
    _path = _top;
    make_folder_by_system(_path);
    // Levels are added while the length is at most 300. From a 40-character base the top is 106
    // characters and each level adds 63, so four levels reach 358.
    for (int level = 1; _path.native().size() <= 300; ++level) {
        _path /= std::to_wstring(level) + L"-" + std::wstring(60, L'e');
        make_folder_by_system(_path);
    }
}

DeepFolder::~DeepFolder()
{
    try {
        _remove_tree(_top);
    } catch (const std::exception&) {
        // Left for the temporary folder's own removal to try.
    }
}

fs::path DeepFolder::operator/(const std::string& name) const { return base::joined_name(_path, name); }

void make_folder_by_system(const fs::path& folder)
{
    if (!CreateDirectoryW(system_path(folder).c_str(), nullptr)) throw _failure("CreateDirectoryW", folder);
}

void write_by_system(const fs::path& file, std::string_view contents)
{
    const HANDLE handle = CreateFileW(system_path(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw _failure("CreateFileW", file);
    DWORD written = 0;
    const bool ok = WriteFile(handle, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr) != 0;
    CloseHandle(handle);
    if (!ok || written != contents.size()) throw _failure("WriteFile", file);
}

std::string read_by_system(const fs::path& file)
{
    const HANDLE handle = CreateFileW(system_path(file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw _failure("CreateFileW", file);
    std::string contents;
    char buffer[4096];
    // ReadFile gives zero bytes at end of file, which ends the loop, and a failed read ends it
    // too.
    DWORD got = 0;
    while (ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0) contents.append(buffer, got);
    CloseHandle(handle);
    return contents;
}

std::set<std::string> names_by_system(const fs::path& folder)
{
    std::set<std::string> names;
    // Folders are included, and the set sorts the names.
    _for_each_entry(folder, [&](std::wstring_view name, bool) { names.insert(_utf8(name)); });
    return names;
}

}  // namespace zolvane::testing
