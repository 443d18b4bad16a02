// Planning speed against a plain baseline that does only the unavoidable
// file-system work: list the folder, read each entry's status, sort, and read
// the status of each target once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "planning/rename_plan.h"

namespace {

namespace fs = std::filesystem;

// A folder of `count` empty files, made once per process and removed at exit.
class BenchFolder {
public:
    explicit BenchFolder(std::size_t count)
    {
        std::string pattern = (fs::temp_directory_path() / "zolvane-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
        char name[32];
        for (std::size_t i = 0; i < count; ++i) {
            std::snprintf(name, sizeof name, "IMG_%07zu.jpg", i);
            const int fd = ::open((path_ / name).c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
            if (fd < 0) std::abort();
            ::close(fd);
        }
    }
    ~BenchFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

const BenchFolder& folder_of(std::size_t count)
{
    static BenchFolder folder(count);
    return folder;
}

constexpr std::size_t bench_files = 100'000;

std::size_t baseline(const fs::path& folder)
{
    std::vector<std::string> names;
    struct stat st;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (::stat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    std::size_t free = 0;
    for (const auto& name : names) free += ::stat((folder / ("2024_" + name)).c_str(), &st) != 0;
    return free;
}

double seconds_of(auto&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string same_keyword_for_all(std::size_t files)
{
    std::string keywords;
    keywords.reserve(files * 2);
    for (std::size_t i = 0; i < files; ++i) keywords += "x,";
    return keywords;
}

void BM_Baseline(benchmark::State& state)
{
    const auto& folder = folder_of(bench_files);
    for (auto _ : state) benchmark::DoNotOptimize(baseline(folder.path()));
    state.SetItemsProcessed(state.iterations() * bench_files);
}

// The ratio is taken against a baseline timed in the same iteration, so both
// see the same cache state and machine load.
void BM_PlanPrefix(benchmark::State& state)
{
    const auto& folder = folder_of(bench_files);
    double plan_time = 0, base_time = 0;
    for (auto _ : state) {
        plan_time += seconds_of([&] {
            auto plan = zolvane::build_rename_plan(folder.path(), "前面追加", "2024_", "", true, "全部",
                                                   {}, {}, "");
            benchmark::DoNotOptimize(plan);
        });
        state.PauseTiming();
        base_time += seconds_of([&] { benchmark::DoNotOptimize(baseline(folder.path())); });
        state.ResumeTiming();
    }
    state.counters["ratio_to_baseline"] = plan_time / base_time;
    state.SetItemsProcessed(state.iterations() * bench_files);
}

void BM_PlanAllSameName(benchmark::State& state)
{
    const auto& folder = folder_of(bench_files);
    const std::string keywords = same_keyword_for_all(bench_files);
    double same_time = 0, prefix_time = 0;
    for (auto _ : state) {
        same_time += seconds_of([&] {
            auto plan = zolvane::build_rename_plan(folder.path(), "完全替换", keywords, "", true, "全部",
                                                   {}, {}, "");
            benchmark::DoNotOptimize(plan);
        });
        state.PauseTiming();
        prefix_time += seconds_of([&] {
            auto plan = zolvane::build_rename_plan(folder.path(), "前面追加", "2024_", "", true, "全部",
                                                   {}, {}, "");
            benchmark::DoNotOptimize(plan);
        });
        state.ResumeTiming();
    }
    state.counters["ratio_to_prefix"] = same_time / prefix_time;
    state.SetItemsProcessed(state.iterations() * bench_files);
}

long status_kib(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    }
    return 0;
}

// One plan over a million files: its time and the peak memory it adds, per file.
void BM_PlanMillion(benchmark::State& state)
{
    constexpr std::size_t files = 1'000'000;
    BenchFolder folder(files);
    for (auto _ : state) {
        std::ofstream("/proc/self/clear_refs") << "5";  // restarts the peak (VmHWM) at the current size
        const long before = status_kib("VmRSS:");
        auto plan = zolvane::build_rename_plan(folder.path(), "前面追加", "2024_", "", true, "全部", {},
                                               {}, "");
        const long peak = status_kib("VmHWM:");
        benchmark::DoNotOptimize(plan);
        state.counters["peak_bytes_per_file"] = (peak - before) * 1024.0 / files;
    }
    state.SetItemsProcessed(state.iterations() * files);
}

}  // namespace

BENCHMARK(BM_Baseline)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PlanPrefix)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PlanAllSameName)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PlanMillion)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
