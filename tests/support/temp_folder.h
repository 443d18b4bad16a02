#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace zolvane::testing {

// Test names are UTF-8 bytes. A path made from a std::string on Windows would
// read them in the ANSI code page, and path::string() writes in it, so names
// cross over here.
[[nodiscard]] std::filesystem::path utf8_path(const std::string& name);
[[nodiscard]] std::string utf8_name(const std::filesystem::path& path);  // the last component

// What to lay out in a temporary folder.
struct Entry {
    enum Kind { file, folder, link } kind;
    std::string name;    // bytes, so a name need not be UTF-8
    std::string target;  // for a link: what it points to, relative or absolute
};

inline Entry file(std::string name) { return {Entry::file, std::move(name), {}}; }
inline Entry subfolder(std::string name) { return {Entry::folder, std::move(name), {}}; }
inline Entry link_to(std::string name, std::string target) { return {Entry::link, std::move(name), std::move(target)}; }

// A fresh folder made with mkdtemp, removed with everything in it when the
// object goes, even where a test took away its own rights on a subfolder.
class TempFolder {
public:
    explicit TempFolder(const std::filesystem::path& base = std::filesystem::temp_directory_path());
    TempFolder(std::initializer_list<Entry> entries);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const noexcept { return _path; }
    [[nodiscard]] std::filesystem::path operator/(const std::filesystem::path& name) const { return _path / name; }
    // Names written as text are UTF-8, on Windows too.
    [[nodiscard]] std::filesystem::path operator/(const std::string& name) const { return _path / utf8_path(name); }
    [[nodiscard]] std::filesystem::path operator/(const char* name) const { return _path / utf8_path(name); }

    // A file holds its own name unless told otherwise.
    void add(const Entry& entry) const;
    void write(const std::string& name, const std::string& contents = {}) const;
    [[nodiscard]] std::string read(const std::string& name) const;
    // Sets the time the entry was last modified, links followed, to
    // `seconds` and `nanoseconds` after 1970 began; on Windows, whose file
    // times count 100 ns, `nanoseconds` should be a multiple of 100.
    void set_modified(const std::string& name, std::int64_t seconds, std::uint32_t nanoseconds = 0) const;
    // The names of every entry, sorted by their bytes.
    [[nodiscard]] std::vector<std::string> names() const;

private:
    std::filesystem::path _path;
};

}  // namespace zolvane::testing
