// Planning against the floor of its work: list the folder trusting the
// entry type the listing gives (a status read only for links and unknown
// types), sort the names by their bytes, and read the status of each target
// once, by name relative to the folder's handle. Planning in natural order
// against planning by name, and by the time modified against the floor of a
// listing by time: a status read per entry, and the sort. A pattern plan
// against the literal partial plan that forms the same names.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

#include "bench/bench_fixture.h"
#include "planning/rename_plan.h"

namespace {

namespace fs = std::filesystem;

using zolvane::bench::Numbers;
using zolvane::planning::ListingOrder;

const fs::path& folder_of(std::size_t count, Numbers numbers = Numbers::padded)
{
    static std::map<std::pair<std::size_t, Numbers>, std::unique_ptr<zolvane::bench::ReadOnlyFixture>> folders;
    auto& folder = folders[{count, numbers}];
    if (!folder) folder = std::make_unique<zolvane::bench::ReadOnlyFixture>(count, numbers);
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

// The floor of a listing by the time modified: the names, the status of
// each entry by name relative to the folder's handle, and the sort by time,
// equal times by name.
std::size_t status_floor_work(const fs::path& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) std::abort();
    const int handle = ::dirfd(dir);
    struct Timed {
        std::int64_t seconds;
        long nanoseconds;
        std::string name;
    };
    std::vector<Timed> files;
    struct stat st;
    while (const dirent* d = ::readdir(dir)) {
        if (d->d_name[0] == '.') continue;
        if (::fstatat(handle, d->d_name, &st, 0) == 0 && S_ISREG(st.st_mode)) {
            files.push_back({st.st_mtim.tv_sec, st.st_mtim.tv_nsec, d->d_name});
        }
    }
    std::sort(files.begin(), files.end(), [](const Timed& a, const Timed& b) {
        return std::tie(a.seconds, a.nanoseconds, a.name) < std::tie(b.seconds, b.nanoseconds, b.name);
    });
    ::closedir(dir);
    return files.size();
}

zolvane::RenamePlan plan_prefix(const fs::path& folder)
{
    return zolvane::build_rename_plan(folder, "前面追加", "2024_", "", true, "全部", {}, {}, "");
}

zolvane::RenamePlan plan_prefix_by(const fs::path& folder, ListingOrder order)
{
    return zolvane::plan_renames(
        {.folder = folder, .mode = zolvane::Mode::prefix, .new_name = "2024_", .order = order});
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// `work` against `baseline`, both timed in each iteration and taking turns at
// going first, so both see the same cache state and machine load. Medians,
// since the machine is shared and a slow run now and then says nothing of
// either; the ratio is the median of each iteration's own.
template <typename Work, typename Baseline>
void side_by_side(benchmark::State& state, Work work, Baseline baseline, const std::string& baseline_name)
{
    std::vector<double> work_times, baseline_times, ratios;
    bool baseline_first = false;
    double baseline_time = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (baseline_first) baseline_time = seconds_of(baseline);
        state.ResumeTiming();
        work_times.push_back(seconds_of(work));
        state.PauseTiming();
        if (!baseline_first) baseline_time = seconds_of(baseline);
        baseline_times.push_back(baseline_time);
        ratios.push_back(work_times.back() / baseline_time);
        baseline_first = !baseline_first;
        state.ResumeTiming();
    }
    state.counters["median_ms"] = median(work_times) * 1e3;
    state.counters[baseline_name + "_median_ms"] = median(baseline_times) * 1e3;
    state.counters["median_ratio_to_" + baseline_name] = median(ratios);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A plan in natural order against the same plan by name. The second argument
// picks the names: padded numbers, already in natural order when sorted by
// name, or plain ones, which the natural sort has to move.
void BM_PlanNatural(benchmark::State& state)
{
    const std::size_t files = static_cast<std::size_t>(state.range(0));
    const fs::path& folder = folder_of(files, state.range(1) == 0 ? Numbers::padded : Numbers::plain);
    side_by_side(
        state,
        [&] {
            auto plan = plan_prefix_by(folder, ListingOrder::natural);
            if (plan.size() != files) std::abort();
            benchmark::DoNotOptimize(plan);
        },
        [&] { benchmark::DoNotOptimize(plan_prefix_by(folder, ListingOrder::name)); }, "by_name");
}

// A plan by the time modified against the floor of a listing by time.
void BM_PlanModified(benchmark::State& state)
{
    const std::size_t files = static_cast<std::size_t>(state.range(0));
    const fs::path& folder = folder_of(files);
    side_by_side(
        state,
        [&] {
            auto plan = plan_prefix_by(folder, ListingOrder::modified);
            if (plan.size() != files) std::abort();
            benchmark::DoNotOptimize(plan);
        },
        [&] { benchmark::DoNotOptimize(status_floor_work(folder)); }, "status_floor");
}

// A filter that keeps one file in ten (the numbers ending in 0) against the
// plan of all of them: every name is matched, but only a tenth is planned.
void BM_PlanFiltered(benchmark::State& state)
{
    const std::size_t files = static_cast<std::size_t>(state.range(0));
    const fs::path& folder = folder_of(files);
    side_by_side(
        state,
        [&] {
            auto plan = zolvane::plan_renames(
                {.folder = folder, .mode = zolvane::Mode::prefix, .new_name = "2024_", .files_filter = "img_*0.JPG"});
            if (plan.size() != files / 10) std::abort();
            benchmark::DoNotOptimize(plan);
        },
        [&] { benchmark::DoNotOptimize(plan_prefix_by(folder, ListingOrder::name)); }, "all");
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

zolvane::RenamePlan plan_partial(const fs::path& folder, bool regex)
{
    return zolvane::plan_renames({.folder = folder,
                                  .mode = zolvane::Mode::partial,
                                  .new_name = regex ? "photo-$1" : "photo-",
                                  .old_text = regex ? R"(IMG_(\d+))" : "IMG_",
                                  .regex = regex});
}

// A pattern with a group that every name matches against the literal text
// that gives the same names.
void BM_PlanPattern(benchmark::State& state)
{
    const std::size_t files = static_cast<std::size_t>(state.range(0));
    const fs::path& folder = folder_of(files);
    side_by_side(
        state,
        [&] {
            auto plan = plan_partial(folder, true);
            if (plan.size() != files) std::abort();
            benchmark::DoNotOptimize(plan);
        },
        [&] { benchmark::DoNotOptimize(plan_partial(folder, false)); }, "literal");
}

// The case mode against a prefix plan of the same folder: every name
// decoded, mapped and encoded again, and every file given a new name, as the
// prefix plan gives each one.
void BM_PlanLetterCase(benchmark::State& state)
{
    const std::size_t files = static_cast<std::size_t>(state.range(0));
    const fs::path& folder = folder_of(files);
    side_by_side(
        state,
        [&] {
            auto plan = zolvane::plan_renames({.folder = folder,
                                               .mode = zolvane::Mode::letter_case,
                                               .name_case = zolvane::NameCase::title,
                                               .extension_case = zolvane::ExtensionCase::upper});
            if (plan.size() != files) std::abort();
            benchmark::DoNotOptimize(plan);
        },
        [&] { benchmark::DoNotOptimize(plan_prefix_by(folder, ListingOrder::name)); }, "prefix");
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
BENCHMARK(BM_PlanNatural)->Args({100'000, 0})->Args({100'000, 1})->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PlanModified)->Arg(100'000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PlanFiltered)->Arg(100'000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PlanAllSameName)->Arg(100'000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PlanPattern)->Arg(100'000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PlanLetterCase)->Arg(100'000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PlanPrefix)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_PlanMemory)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
