// Reading the dates of 10,000 small JPEG photos, on a warm cache, against the
// floor of that work: opening each file and reading its first 64 KiB in a
// plain loop. The photo is made once by ImageMagick and dated by exiftool,
// then copied. The ratio is what exiv2's parsing and our window cost.

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "photo_dates/read_taken_time.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Each timed pass reads all of these files.
constexpr int photo_count = 10000;
// The floor reads at most this much of each file, in one read call.
constexpr std::size_t head_size = 64 * 1024;

// Makes a temporary folder holding one model JPEG, built by a shell command, and photo_count
// byte-for-byte copies of it.
class PhotoFolder {
public:
    PhotoFolder()
    {
        // mkdtemp fills in the XXXXXX of the pattern in place, which is why the string is copied
        // into _path afterwards.
        std::string pattern = (fs::temp_directory_path() / "zolvane-bench-photos-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::generic_category(), "mkdtemp");
        _path = pattern;
        const fs::path model = _path / "model.jpg";
        const std::string make = "convert -size 640x480 plasma:fractal -quality 85 '" + model.string() +
                                 "' && exiftool -q -overwrite_original -Make=Camera -Model='Model 1'"
                                 " -DateTimeOriginal='2024:05:01 14:03:22' -SubSecTimeOriginal=123"
                                 " -CreateDate='2024:05:01 14:03:22' -XMP-xmp:CreateDate='2024:05:01 14:03:22' '" +
                                 model.string() + "'";
        // Needs convert and exiftool to be found by the shell. Any nonzero status, from either
        // program, aborts the benchmark.
        if (std::system(make.c_str()) != 0) throw std::runtime_error("making the model photo failed");
        std::ifstream in(model, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (int i = 0; i < photo_count; ++i) {
            // Names run IMG_0.jpg up to IMG_9999.jpg.
            _photos.push_back(_path / ("IMG_" + std::to_string(i) + ".jpg"));
            std::ofstream(_photos.back(), std::ios::binary) << bytes;
        }
    }
    PhotoFolder(const PhotoFolder&) = delete;
    PhotoFolder& operator=(const PhotoFolder&) = delete;
    // Removal uses an error_code, so a failure there cannot throw out of the destructor.
    ~PhotoFolder()
    {
        std::error_code ec;
        fs::remove_all(_path, ec);
    }
    [[nodiscard]] const std::vector<fs::path>& photos() const { return _photos; }

private:
    fs::path _path;
    std::vector<fs::path> _photos;
};

// Built on the first call only, so every repetition reads the same files. It is removed when the
// program exits.
const PhotoFolder& photo_folder()
{
    static const PhotoFolder folder;
    return folder;
}

double seconds_of(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Returns the seconds spent reading every photo's date. DoNotOptimize keeps each result from being
// discarded.
double read_dates(const std::vector<fs::path>& photos)
{
    const auto start = Clock::now();
    for (const auto& photo : photos) benchmark::DoNotOptimize(zolvane::photo_dates::read_taken_time(photo));
    return seconds_of(start);
}

// The buffer is allocated before the clock starts, so only the opens, reads and closes are timed.
double read_heads(const std::vector<fs::path>& photos)
{
    std::vector<char> buffer(head_size);
    const auto start = Clock::now();
    for (const auto& photo : photos) {
        const int fd = ::open(photo.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw std::system_error(errno, std::generic_category(), photo.string());
        benchmark::DoNotOptimize(::read(fd, buffer.data(), buffer.size()));
        ::close(fd);
    }
    return seconds_of(start);
}

// The two untimed passes first bring every file into the cache.
void BM_TakenTimeOf10000Photos(benchmark::State& state)
{
    const auto& photos = photo_folder().photos();
    read_heads(photos);  // the cache warm for both
    read_dates(photos);
    double ours = 0, plain = 0;
    bool plain_first = false;
    for (auto _ : state) {
        // Taking turns at going first, so neither always meets what the
        // other left.
        if (plain_first) plain += read_heads(photos);
        ours += read_dates(photos);
        if (!plain_first) plain += read_heads(photos);
        plain_first = !plain_first;
    }
    // The photo count times the iterations: 10,000 × 3 = 30,000 files per repetition.
    const double files = static_cast<double>(photos.size()) * static_cast<double>(state.iterations());
    // For example, 1.2 s against 0.3 s gives 4.0, which is the cost of parsing beyond the plain
    // reads.
    state.counters["ratio_to_plain"] = ours / plain;
    // For example, 1.2 s × 1e6 / 30,000 gives 40 microseconds per photo.
    state.counters["dates_us_per_photo"] = ours * 1e6 / files;
    state.counters["plain_us_per_photo"] = plain * 1e6 / files;
    state.SetItemsProcessed(static_cast<std::int64_t>(files));
}
// Five repetitions of three turns each, with each repetition reporting its own counters.
BENCHMARK(BM_TakenTimeOf10000Photos)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
