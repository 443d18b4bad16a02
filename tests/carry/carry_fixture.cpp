#include "carry_fixture.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace zolvane::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder(const fs::path& base) {
    std::string pattern = (base / "zolvane-carry-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp in " + base.string());
    }
    _path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // Give folders their owner's rights back, or a non-root run could not empty them.
    fs::permissions(_path, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(_path, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
    }
    fs::remove_all(_path, ec);
}

void write_file(const fs::path& file, std::string_view contents) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool entry_exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

std::string run_in_child(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return "child: no pipe";
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        return "child: no fork";
    }
    if (pid == 0) {
        ::close(fds[0]);
        const std::string answer = body();
        std::size_t written = 0;
        while (written < answer.size()) {
            const ssize_t n = ::write(fds[1], answer.data() + written, answer.size() - written);
            if (n <= 0) {
                ::_exit(1);
            }
            written += static_cast<std::size_t>(n);
        }
        ::_exit(0);  // no test framework teardown in the child
    }
    ::close(fds[1]);
    std::string answer;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0) {
            answer.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "child: ended with status " + std::to_string(status) + " after '" + answer + "'";
    }
    return answer;
}

namespace {
constexpr std::string_view occupant_contents = "someone else's file\n";
constexpr std::string_view linked_contents = "the linked file\n";
}  // namespace

void plant(Occupant occupant, const fs::path& at) {
    switch (occupant) {
    case Occupant::file:
        write_file(at, occupant_contents);
        break;
    case Occupant::folder:
        fs::create_directory(at);
        write_file(at / "inner.txt", occupant_contents);
        break;
    case Occupant::dangling_link:
        fs::create_symlink("nowhere.txt", at);
        break;
    case Occupant::link_to_file: {
        fs::path linked = at;
        linked += ".linked";
        write_file(linked, linked_contents);
        fs::create_symlink(linked.filename(), at);
        break;
    }
    }
}

void expect_untouched(Occupant occupant, const fs::path& at) {
    const fs::file_status status = fs::symlink_status(at);
    switch (occupant) {
    case Occupant::file:
        EXPECT_TRUE(fs::is_regular_file(status));
        EXPECT_EQ(read_file(at), occupant_contents);
        break;
    case Occupant::folder:
        EXPECT_TRUE(fs::is_directory(status));
        EXPECT_EQ(read_file(at / "inner.txt"), occupant_contents);
        break;
    case Occupant::dangling_link:
        EXPECT_TRUE(fs::is_symlink(status));
        EXPECT_EQ(fs::read_symlink(at), "nowhere.txt");
        EXPECT_FALSE(fs::exists(at));
        break;
    case Occupant::link_to_file: {
        fs::path linked = at;
        linked += ".linked";
        EXPECT_TRUE(fs::is_symlink(status));
        EXPECT_EQ(fs::read_symlink(at), linked.filename());
        EXPECT_EQ(read_file(linked), linked_contents);
        break;
    }
    }
}

}  // namespace zolvane::testing
