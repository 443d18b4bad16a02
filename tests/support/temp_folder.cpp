/*
 * Creates a uniquely named temporary folder, fills it with files, folders and links, reads it
 * back, and removes it with everything it holds when the object goes. Names go in and out as UTF-8
 * through utf8_path and utf8_name, which on Windows pass through std::u8string and elsewhere keep
 * the bytes as they are.
 */
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <random>

#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace zolvane::testing {

namespace fs = std::filesystem;

fs::path utf8_path(const std::string& name)
{
#ifdef _WIN32
    // A plain std::string would be read in the ANSI code page, and u8string makes the same bytes
    // count as UTF-8.
    return fs::path(std::u8string(name.begin(), name.end()));
#else
    return fs::path(name);
#endif
}

std::string utf8_name(const fs::path& path)
{
    const fs::path name = path.filename();
#ifdef _WIN32
    const std::u8string bytes = name.u8string();
    return std::string(bytes.begin(), bytes.end());
#else
    return name.string();
#endif
}

#ifdef _WIN32
TempFolder::TempFolder(const fs::path& base)
{
    // No mkdtemp here; create_directory fails on a name already taken, so a
    // random name retried is just as exclusive.
    std::random_device seed;
    std::mt19937_64 random(seed());
    // Up to 100 random names are tried. create_directory returns false for a name already taken
    // and throws on other failures.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = base / ("zolvane-test-" + std::to_string(random() % 1000000000));
        if (fs::create_directory(candidate)) {
            _path = candidate;
            return;
        }
    }
    throw std::runtime_error("no free temporary folder name in " + base.string());
}
#else
TempFolder::TempFolder(const fs::path& base)
{
    std::string pattern = (base / "zolvane-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, which is why pattern is a writable string.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp in " + base.string());
    }
    _path = pattern;
}
#endif

TempFolder::TempFolder(std::initializer_list<Entry> entries) : TempFolder()
{
    for (const Entry& entry : entries) add(entry);
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    // Give folders their owner's rights back, or a non-root run could not empty them.
    fs::permissions(_path, fs::perms::owner_all, fs::perm_options::add, ec);
    // Rights are added to a folder before increment descends into it, so a folder a test locked
    // can still be entered, and links are left alone.
    for (auto it = fs::recursive_directory_iterator(_path, ec); !ec && it != fs::end(it); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
    }
    // The error_code overloads keep the destructor from throwing, and whatever cannot be removed
    // stays.
    fs::remove_all(_path, ec);
}

void TempFolder::add(const Entry& entry) const
{
    const auto where = _path / utf8_path(entry.name);
    switch (entry.kind) {
    // A file's contents are its own name.
    case Entry::file: write(entry.name, entry.name); break;
    case Entry::folder: fs::create_directory(where); break;
    // The target is stored as given, so a relative one resolves from this folder.
    case Entry::link: fs::create_symlink(entry.target, where); break;
    }
}

void TempFolder::write(const std::string& name, const std::string& contents) const
{
    std::ofstream out(_path / utf8_path(name), std::ios::binary | std::ios::trunc);
    out << contents;
    // flush reports a failed open or write through the stream state.
    if (!out.flush()) throw std::runtime_error("cannot write " + name);
}

std::string TempFolder::read(const std::string& name) const
{
    std::ifstream in(_path / utf8_path(name), std::ios::binary);
    // A file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The system's own calls, as std::filesystem may set whole seconds only.
#ifdef _WIN32
void TempFolder::set_modified(const std::string& name, std::int64_t seconds, std::uint32_t nanoseconds) const
{
    const HANDLE handle = CreateFileW((_path / utf8_path(name)).c_str(), FILE_WRITE_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + name);
    // FILETIME counts 100 ns from 1601.
    const auto ticks = static_cast<std::uint64_t>(seconds * 10'000'000 + nanoseconds / 100 + 116'444'736'000'000'000);
    const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    // Only the last-write time changes, and the nulls leave creation and access times as they are.
    const bool set = SetFileTime(handle, nullptr, nullptr, &time) != 0;
    CloseHandle(handle);
    if (!set) throw std::runtime_error("cannot set the time of " + name);
}
#else
void TempFolder::set_modified(const std::string& name, std::int64_t seconds, std::uint32_t nanoseconds) const
{
    // UTIME_OMIT keeps the access time, and the second entry sets the modification time.
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), static_cast<long>(nanoseconds)}};
    if (::utimensat(AT_FDCWD, (_path / name).c_str(), times, 0) != 0) {
        throw std::system_error(errno, std::generic_category(), "setting the time of " + name);
    }
}
#endif

std::vector<std::string> TempFolder::names() const
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(_path)) {
        names.push_back(utf8_name(entry.path()));
    }
    // Names are sorted by bytes and come from one level only, with entries of every kind included.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace zolvane::testing
