/*
 * Sets up and tears down test folders, and runs code without root rights. TempFolder makes a
 * unique folder with mkdtemp and lays out files, subfolders and symlinks by name. On destruction
 * it restores owner permissions and then removes the tree. run_unprivileged forks, runs the body
 * in the child and returns the text the child writes through a pipe.
 */
#include "temp_folder.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

namespace zolvane::testing {

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zolvane-test-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable string.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::TempFolder(std::initializer_list<Entry> entries) : TempFolder()
{
    for (const Entry& entry : entries) add(entry);
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    // A test may have taken permissions away; adding owner rights lets remove_all enter the
    // folder. Errors are ignored so destruction never throws.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

void TempFolder::add(const Entry& entry) const
{
    const auto where = path_ / entry.name;
    switch (entry.kind) {
    case Entry::file:
        std::ofstream(where) << entry.name;
        break;
    case Entry::folder:
        std::filesystem::create_directory(where);
        break;
    case Entry::link:
        std::filesystem::create_symlink(entry.target, where);
        break;
    }
}

std::vector<std::string> TempFolder::names() const
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string run_unprivileged(const std::function<std::string()>& body)
{
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::close(fds[0]);
        // Group is dropped before user, since after setuid the process could no longer change its
        // group. A failed drop exits with 2.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        std::string out;
        try {
            out = body();
        } catch (...) {
            out = "unexpected exception";
        }
        [[maybe_unused]] auto n = ::write(fds[1], out.data(), out.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that crashed or exited nonzero, including after a failed drop, throws rather than
    // returning partial text.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("child failed");
    return out;
}

}  // namespace zolvane::testing
