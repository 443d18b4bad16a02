// Planning against the floor of its work: list the folder trusting the
// entry type the listing gives (a status read only for links and unknown
// types), sort the names by their bytes, and read the status of each target
// once, by name relative to the folder's handle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "bench/bench_fixture.h"
#include "planning/rename_plan.h"

namespace {

namespace fs = std::filesystem;

const fs::path& folder_of(std::size_t count)
{
    static std::map<std::size_t, std::unique_ptr<zolvane::bench::ReadOnlyFixture>> folders;
    auto& folder = folders[count];
    if (!folder) folder = std::make_unique<zolvane::bench::ReadOnlyFixture>(count);
    return folder->path();
}

// The floor: what any planner of a prefix plan has to do, and nothing more.
std::size_t floor_work(const fs::path& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) std::abort();
    const int handle = ::dirfd(dir);
    std::vector<std::string> names;
    struct stat st;
    while (const dirent* d = ::readdir(dir)) {
        if (d->d_name[0] == '.') continue;
        bool regular = d->d_type == DT_REG;
        if (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN) {
            regular = ::fstatat(handle, d->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (regular) names.emplace_back(d->d_name);
    }
    std::sort(names.begin(), names.end());
    std::size_t free = 0;
    std::string target;
    for (const std::string& name : names) {
        target.assign("2024_").append(name);
        free += ::fstatat(handle, target.c_str(), &st, 0) != 0;
    }
    ::closedir(dir);
    return free;
}

zolvane::RenamePlan plan_prefix(const fs::path& folder)
{
    return zolvane::build_rename_plan(folder, "前面追加", "2024_", "", true, "全部", {}, {}, "");
}

double seconds_of(auto&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Floor(benchmark::State& state)
{
    const std::size_t files = static_cast<std::size_t>(state.range(0));
    const fs::path& folder = folder_of(files);
    for (auto _ : state) benchmark::DoNotOptimize(floor_work(folder));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The floor is timed in the same iteration, the two taking turns at going
// first, so both see the same cache state and machine load.
void BM_PlanPrefix(benchmark::State& state)
{
    const std::size_t files = static_cast<std::size_t>(state.range(0));
    const fs::path& folder = folder_of(files);
    double plan_time = 0, floor_time = 0;
    bool floor_first = false;
    for (auto _ : state) {
        state.PauseTiming();
        if (floor_first) floor_time += seconds_of([&] { benchmark::DoNotOptimize(floor_work(folder)); });
        state.ResumeTiming();
        plan_time += seconds_of([&] {
            auto plan = plan_prefix(folder);
            if (plan.size() != files) std::abort();
            benchmark::DoNotOptimize(plan);
        });
        state.PauseTiming();
        if (!floor_first) floor_time += seconds_of([&] { benchmark::DoNotOptimize(floor_work(folder)); });
        floor_first = !floor_first;
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["plan_ms"] = plan_time * 1e3 / n;
    state.counters["floor_ms"] = floor_time * 1e3 / n;
    state.counters["ratio_to_floor"] = plan_time / floor_time;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

std::string same_keyword_for_all(std::size_t files)
{
    std::string keywords;
    keywords.reserve(files * 2);
    for (std::size_t i = 0; i < files; ++i) keywords += "x,";
    return keywords;
}

void BM_PlanAllSameName(benchmark::State& state)
{
    const std::size_t files = static_cast<std::size_t>(state.range(0));
    const fs::path& folder = folder_of(files);
    const std::string keywords = same_keyword_for_all(files);
    double same_time = 0, prefix_time = 0;
    for (auto _ : state) {
        same_time += seconds_of([&] {
            auto plan = zolvane::build_rename_plan(folder, "完全替换", keywords, "", true, "全部", {}, {}, "");
            benchmark::DoNotOptimize(plan);
        });
        state.PauseTiming();
        prefix_time += seconds_of([&] { benchmark::DoNotOptimize(plan_prefix(folder)); });
        state.ResumeTiming();
    }
    state.counters["ratio_to_prefix"] = same_time / prefix_time;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The peak memory one plan adds, the plan itself included, per file.
void BM_PlanMemory(benchmark::State& state)
{
    const std::size_t files = static_cast<std::size_t>(state.range(0));
    const fs::path& folder = folder_of(files);
    const auto peak_of = [&](auto&& work) {
        std::ofstream("/proc/self/clear_refs") << "5";  // restarts the peak (VmHWM) at the current size
        const long before = zolvane::bench::status_kib("VmRSS:");
        work();
        return (zolvane::bench::status_kib("VmHWM:") - before) * 1024.0 / static_cast<double>(files);
    };
    for (auto _ : state) {
        state.counters["plan_peak_bytes_per_file"] = peak_of([&] {
            auto plan = plan_prefix(folder);
            benchmark::DoNotOptimize(plan);
        });
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_Floor)->Arg(100'000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PlanPrefix)->Arg(100'000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PlanAllSameName)->Arg(100'000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PlanPrefix)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_PlanMemory)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
