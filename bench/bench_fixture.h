#pragma once

// Folders of empty files 'IMG_0000000.jpg', ... (or 'IMG_0.jpg', ..., whose
// name order is not their natural order) for the benchmarks. With
// ZOLVANE_BENCH_DIR set, a folder of files that a benchmark only reads is
// made there once and kept for later runs (a million files take a while to
// make); otherwise it is made under the temporary folder and removed at exit.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace zolvane::bench {

enum class Numbers { padded, plain };

inline void fill_folder(const std::filesystem::path& folder, std::size_t count, const char* prefix = "IMG_",
                        Numbers numbers = Numbers::padded)
{
    char name[64];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, numbers == Numbers::padded ? "%s%07zu.jpg" : "%s%zu.jpg", prefix, i);
        const int fd = ::open((folder / name).c_str(), O_CREAT | O_WRONLY | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) throw std::system_error(errno, std::generic_category(), "making " + (folder / name).string());
        ::close(fd);
    }
}

inline std::filesystem::path fresh_folder(const char* what)
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string("zolvane-") + what + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::generic_category(), "mkdtemp");
    return pattern;
}

class ReadOnlyFixture {
public:
    explicit ReadOnlyFixture(std::size_t count, Numbers numbers = Numbers::padded)
    {
        if (const char* base = std::getenv("ZOLVANE_BENCH_DIR")) {
            _path = std::filesystem::path(base) /
                    ("files-" + std::to_string(count) + (numbers == Numbers::plain ? "-plain" : ""));
            const auto done = _path / ".complete";
            if (std::filesystem::exists(done)) return;
            std::filesystem::remove_all(_path);
            std::filesystem::create_directories(_path);
            fill_folder(_path, count, "IMG_", numbers);
            ::close(::open(done.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
            return;
        }
        _path = fresh_folder("bench");
        _remove = true;
        fill_folder(_path, count, "IMG_", numbers);
    }
    ~ReadOnlyFixture()
    {
        std::error_code ec;
        if (_remove) std::filesystem::remove_all(_path, ec);
    }
    ReadOnlyFixture(const ReadOnlyFixture&) = delete;
    ReadOnlyFixture& operator=(const ReadOnlyFixture&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
    bool _remove = false;
};

// A field of /proc/self/status in KiB, such as "VmHWM:" (the peak so far).
inline long status_kib(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    }
    return 0;
}

}  // namespace zolvane::bench
