#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace zolvane::testing {

// What to lay out in a temporary folder.
struct Entry {
    enum Kind { file, folder, link } kind;
    std::string name;     // bytes, so a name need not be UTF-8
    std::string target;   // for a link: what it points to, relative or absolute
};

inline Entry file(std::string name) { return {Entry::file, std::move(name), {}}; }
inline Entry subfolder(std::string name) { return {Entry::folder, std::move(name), {}}; }
inline Entry link_to(std::string name, std::string target)
{
    return {Entry::link, std::move(name), std::move(target)};
}

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempFolder {
public:
    TempFolder();
    explicit TempFolder(std::initializer_list<Entry> entries);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    void add(const Entry& entry) const;
    // Names of the entries now in the folder, sorted by bytes.
    std::vector<std::string> names() const;

private:
    std::filesystem::path path_;
};

// Runs `body` in a forked child that has dropped to an unprivileged user when
// this process is root (permission bits do not deny root), and returns what
// the child wrote back. `body` returns the text to report.
std::string run_unprivileged(const std::function<std::string()>& body);

}  // namespace zolvane::testing
