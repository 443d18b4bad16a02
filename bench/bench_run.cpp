// Run's disk side against the plainest loop of the same system calls, on the
// same kind of files in the same folder. The ratio is what Run pays for
// resolving, the skip test, the fallbacks and the metadata of a copy.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <stop_token>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "planning/rename_plan.h"
#include "carry/carry_out.h"
#include "carry/journal/run_journal.h"
#include "carry/take_back.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Items per turn when Run and the plain loop take turns.
constexpr std::size_t block = 1000;

class BenchFolder {
public:
    BenchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "zolvane-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        }
        _path = pattern;
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    ~BenchFolder()
    {
        std::error_code ec;
        fs::remove_all(_path, ec);
    }
    [[nodiscard]] const fs::path& path() const { return _path; }

private:
    fs::path _path;
};

std::vector<fs::path> make_files(const fs::path& folder, const std::string& prefix, int count,
                                 const std::string& contents)
{
    std::vector<fs::path> files;
    files.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        files.push_back(folder / (prefix + std::to_string(i) + ".txt"));
        const int fd = ::open(files.back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, contents.data(), contents.size()) != static_cast<ssize_t>(contents.size())) {
            throw std::system_error(errno, std::generic_category(), "setting up " + files.back().string());
        }
        ::close(fd);
    }
    return files;
}

std::vector<fs::path> renamed(const std::vector<fs::path>& files, const fs::path& folder, const std::string& prefix)
{
    std::vector<fs::path> targets;
    targets.reserve(files.size());
    for (const fs::path& file : files) {
        targets.push_back(folder / (prefix + file.filename().string()));
    }
    return targets;
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

template <typename Fn>
double timed(Fn&& fn)
{
    const Clock::time_point start = Clock::now();
    fn();
    return seconds_since(start);
}

void report(benchmark::State& state, double ours, double plain, int count)
{
    const double items = static_cast<double>(count) * static_cast<double>(state.iterations());
    state.counters["ratio_to_plain"] = ours / plain;
    state.counters["run_us_per_item"] = ours * 1e6 / items;
    state.counters["plain_us_per_item"] = plain * 1e6 / items;
    state.SetItemsProcessed(static_cast<int64_t>(items));
}

// What the window hands a Run: a stop token and a progress callback that
// copies the report, at the window's pace.
const zolvane::RunControl& window_control()
{
    static std::stop_source stop;
    static zolvane::RunProgress last;
    static const zolvane::RunControl control{stop.get_token(), [](const zolvane::RunProgress& p) { last = p; }};
    return control;
}

// Runs both, the one whose turn it is to go first first, and passes the turn
// on, so that neither side always meets the state the other left.
template <typename Ours, typename Other>
void in_turn(Ours&& ours, Other&& other, bool& other_first)
{
    if (other_first) {
        other();
        ours();
    } else {
        ours();
        other();
    }
    other_first = !other_first;
}

// Carries the plan out in blocks, each block once through Run and once
// through the plain loop, taking turns at going first, so that both meet the
// same state of the journal and of the write-back of the files just set up.
// Returns Run's time and adds the plain loop's to `plain_total`.
template <typename PlainItem>
double take_turns(benchmark::State& state, const zolvane::RenamePlan& plan, PlainItem plain_item, double& plain_total,
                  bool& plain_first)
{
    double ours = 0;
    for (std::size_t begin = 0; begin < plan.size(); begin += block) {
        const std::size_t end = std::min(plan.size(), begin + block);
        const zolvane::RenamePlan part(plan.begin() + static_cast<std::ptrdiff_t>(begin),
                                       plan.begin() + static_cast<std::ptrdiff_t>(end));
        const auto run_ours = [&] {
            ours += timed([&] {
                if (zolvane::carry_out_plan(part, window_control()).applied != part.size()) {
                    state.SkipWithError("Run did not carry out every item");
                }
            });
        };
        const auto run_plain = [&] {
            plain_total += timed([&] {
                for (std::size_t i = begin; i < end; ++i) {
                    if (!plain_item(i)) {
                        state.SkipWithError("the plain loop failed");
                    }
                }
            });
        };
        in_turn(run_ours, run_plain, plain_first);
    }
    return ours;
}

void BM_run_renames(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    double ours_total = 0;
    double plain_total = 0;
    bool plain_first = false;
    for (auto _ : state) {
        // Both sets share one folder, so both loops see the same folder size.
        BenchFolder folder;
        const std::vector<fs::path> ours_src = make_files(folder.path(), "a_", count, "");
        const std::vector<fs::path> plain_src = make_files(folder.path(), "p_", count, "");
        const std::vector<fs::path> ours_dst = renamed(ours_src, folder.path(), "2024_");
        const std::vector<fs::path> plain_dst = renamed(plain_src, folder.path(), "2024_");
        zolvane::RenamePlan plan;
        plan.reserve(ours_src.size());
        for (std::size_t i = 0; i < ours_src.size(); ++i) {
            plan.push_back({ours_src[i], ours_dst[i], zolvane::Op::rename});
        }

        const double ours = take_turns(
            state, plan,
            [&](std::size_t i) {
                return ::renameat2(AT_FDCWD, plain_src[i].c_str(), AT_FDCWD, plain_dst[i].c_str(), RENAME_NOREPLACE) ==
                       0;
            },
            plain_total, plain_first);
        ours_total += ours;
        state.SetIterationTime(ours);
    }
    report(state, ours_total, plain_total, count);
}
BENCHMARK(BM_run_renames)->Arg(100'000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// Writes back what the file system holds dirty, untimed, before each side
// of a pair: a journal's sync would otherwise wait for the files the setup
// just made, or for what the other side just renamed, while a Run without
// one leaves the same work to the system's own write-back.
void settle_disk() { ::sync(); }

// A Run as the window makes it: the journal begun (the whole plan written
// and synced) while the question is open, then, after Yes, the whole plan
// in one call with every item recorded ahead, against the same plan carried
// out without a journal, on folders of the same files made afresh for each
// turn. ratio_to_without is the Run after Yes; begin_ms_per_run is what the
// window does before it asks, and ratio_with_begin counts it into the Run.
// Run with --benchmark_repetitions=5 (or more) and read the medians: each
// repetition holds three pairs, taking turns at going first.
void BM_run_renames_with_journal(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    double journaled_total = 0;
    double begin_total = 0;
    double without_total = 0;
    bool without_first = false;
    for (auto _ : state) {
        BenchFolder folder;
        fs::create_directory(folder.path() / "with");
        fs::create_directory(folder.path() / "without");
        const auto plan_in = [&](const fs::path& where) {
            const std::vector<fs::path> sources = make_files(where, "IMG_", count, "");
            const std::vector<fs::path> targets = renamed(sources, where, "2024_");
            zolvane::RenamePlan plan;
            plan.reserve(sources.size());
            for (std::size_t i = 0; i < sources.size(); ++i) {
                plan.push_back({sources[i], targets[i], zolvane::Op::rename});
            }
            return plan;
        };
        const zolvane::RenamePlan with_plan = plan_in(folder.path() / "with");
        const zolvane::RenamePlan without_plan = plan_in(folder.path() / "without");
        zolvane::StateFolder state_folder;
        if (state_folder.open(folder.path() / "state", zolvane::StateFolder::Missing::create)) {
            state.SkipWithError("no state folder");
            return;
        }
        const auto run_journaled = [&] {
            settle_disk();
            std::error_code ec;
            std::unique_ptr<zolvane::RunJournal> journal;
            begin_total +=
                timed([&] { journal = zolvane::RunJournal::begin(state_folder, folder.path(), with_plan, ec); });
            if (!journal) {
                state.SkipWithError("no journal");
                return;
            }
            journaled_total += timed([&] {
                zolvane::RunControl control = window_control();
                control.recorder = journal.get();
                if (zolvane::carry_out_plan(with_plan, control).applied != with_plan.size()) {
                    state.SkipWithError("the journaled Run did not carry out every item");
                }
            });
        };
        const auto run_without = [&] {
            settle_disk();
            without_total += timed([&] {
                if (zolvane::carry_out_plan(without_plan, window_control()).applied != without_plan.size()) {
                    state.SkipWithError("Run did not carry out every item");
                }
            });
        };
        in_turn(run_journaled, run_without, without_first);
    }
    const double items = static_cast<double>(count) * static_cast<double>(state.iterations());
    state.counters["journaled_us_per_item"] = journaled_total * 1e6 / items;
    state.counters["without_us_per_item"] = without_total * 1e6 / items;
    state.counters["ratio_to_without"] = journaled_total / without_total;
    state.counters["begin_ms_per_run"] = begin_total * 1e3 / static_cast<double>(state.iterations());
    state.counters["ratio_with_begin"] = (begin_total + journaled_total) / without_total;
    state.SetItemsProcessed(static_cast<int64_t>(items));
}
BENCHMARK(BM_run_renames_with_journal)->Arg(100'000)->Iterations(3)->Unit(benchmark::kMillisecond);

int plain_copy(const fs::path& src, const fs::path& dst)
{
    const int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return -1;
    }
    const int out = ::open(dst.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return -1;
    }
    ssize_t n = 0;
    while ((n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0)) > 0) {
    }
    ::close(out);
    ::close(in);
    return n < 0 ? -1 : 0;
}

// `count` sources of `contents` in src/, and the plan that copies them into
// ours/ under their own names; plain/ is for the plain loop's copies.
struct CopyFolders {
    CopyFolders(int count, const std::string& contents)
    {
        fs::create_directory(folder.path() / "src");
        fs::create_directory(folder.path() / "ours");
        fs::create_directory(folder.path() / "plain");
        sources = make_files(folder.path() / "src", "s_", count, contents);
        plain_dst = renamed(sources, folder.path() / "plain", "");
        const std::vector<fs::path> ours_dst = renamed(sources, folder.path() / "ours", "");
        plan.reserve(sources.size());
        for (std::size_t i = 0; i < sources.size(); ++i) {
            plan.push_back({sources[i], ours_dst[i], zolvane::Op::copy});
        }
    }

    BenchFolder folder;
    std::vector<fs::path> sources;
    std::vector<fs::path> plain_dst;
    zolvane::RenamePlan plan;
};

void BM_run_copies(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string contents(static_cast<std::size_t>(state.range(1)), 'z');
    double ours_total = 0;
    double plain_total = 0;
    bool plain_first = false;
    for (auto _ : state) {
        const CopyFolders copies(count, contents);
        const std::vector<fs::path>& sources = copies.sources;
        const std::vector<fs::path>& plain_dst = copies.plain_dst;
        const zolvane::RenamePlan& plan = copies.plan;

        const double ours = take_turns(
            state, plan, [&](std::size_t i) { return plain_copy(sources[i], plain_dst[i]) == 0; }, plain_total,
            plain_first);
        ours_total += ours;
        state.SetIterationTime(ours);
    }
    report(state, ours_total, plain_total, count);
}
// Many small files, where the work per file around the contents shows, and
// fewer large ones, where the contents dominate.
BENCHMARK(BM_run_copies)
    ->ArgNames({"files", "bytes"})
    ->Args({10'000, 4096})
    ->Args({1'000, 1 << 20})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The floor of taking one copy back: read it and its original side by side
// with plain read() calls, and remove it when they agree.
bool plain_compare_and_remove(const fs::path& copy, const fs::path& original)
{
    constexpr std::size_t chunk = std::size_t{1} << 18;
    static std::vector<char> a(chunk);
    static std::vector<char> b(chunk);
    const int ours = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
    const int theirs = ::open(original.c_str(), O_RDONLY | O_CLOEXEC);
    bool same = ours >= 0 && theirs >= 0;
    while (same) {
        const ssize_t got_a = ::read(ours, a.data(), chunk);
        const ssize_t got_b = ::read(theirs, b.data(), chunk);
        same = got_a == got_b && got_a >= 0 && std::equal(a.begin(), a.begin() + got_a, b.begin());
        if (got_a <= 0) {
            break;
        }
    }
    ::close(ours);
    ::close(theirs);
    return same && ::unlink(copy.c_str()) == 0;
}

// Undo of a copying Run, which reads every copy and its original to show
// that the copy holds nothing else, against that reading and removing done
// by the plainest loop. The files were just written, so both read from the
// page cache: on a card or a stick, reading is what both wait for.
void BM_undo_copies(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::string contents(static_cast<std::size_t>(state.range(1)), '\0');
    for (std::size_t i = 0; i < contents.size(); ++i) {
        contents[i] = static_cast<char>(i * 131 % 251);
    }
    double ours_total = 0;
    double plain_total = 0;
    bool plain_first = false;
    for (auto _ : state) {
        const CopyFolders copies(count, contents);
        const std::vector<fs::path>& sources = copies.sources;
        const std::vector<fs::path>& plain_dst = copies.plain_dst;
        const zolvane::RenamePlan& plan = copies.plan;
        for (std::size_t i = 0; i < sources.size(); ++i) {
            if (plain_copy(sources[i], plain_dst[i]) != 0) {
                state.SkipWithError("the plain copy failed");
            }
        }
        const zolvane::RunReport run = zolvane::carry_out_plan(plan);
        if (run.applied != plan.size()) {
            state.SkipWithError("Run did not carry out every item");
        }
        settle_disk();

        const auto undo_ours = [&] {
            ours_total += timed([&] {
                if (zolvane::take_back_run(plan, run.done, run.folders, window_control()).applied != plan.size()) {
                    state.SkipWithError("Undo did not take back every item");
                }
            });
        };
        const auto undo_plain = [&] {
            plain_total += timed([&] {
                for (std::size_t i = sources.size(); i-- > 0;) {
                    if (!plain_compare_and_remove(plain_dst[i], sources[i])) {
                        state.SkipWithError("the plain loop failed");
                    }
                }
            });
        };
        in_turn(undo_ours, undo_plain, plain_first);
    }
    report(state, ours_total, plain_total, count);
}
BENCHMARK(BM_undo_copies)
    ->ArgNames({"files", "bytes"})
    ->Args({2'000, 256 << 10})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// What Run does with a folder of 100,000 files (the plan it carries out,
// then the fresh Preview of what a further run would do) against the floor
// of that work: the plainest loop that lists the folder and renames each
// file, looking first that the new name is free, with no preview at all.
// Each gets a folder of its own with the same names, made afresh for each
// iteration; the two take turns at going first.
bool floor_prefix(const fs::path& folder)
{
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename());
    }
    for (const fs::path& name : names) {
        const fs::path to = folder / ("2024_" + name.native());
        std::error_code ec;
        if (fs::exists(fs::symlink_status(to, ec))) {
            return false;
        }
        fs::rename(folder / name, to, ec);
        if (ec) {
            return false;
        }
    }
    return true;
}

zolvane::RenamePlan plan_prefix(const fs::path& folder)
{
    return zolvane::build_rename_plan(folder, "前面追加", "2024_", "", true, "全部", {}, {}, "");
}

std::size_t renamed_count(const fs::path& folder)
{
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        count += entry.path().filename().string().rfind("2024_", 0) == 0;
    }
    return count;
}

void BM_plan_and_run_against_the_floor(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    double ours_total = 0;
    double floor_total = 0;
    bool floor_first = false;
    for (auto _ : state) {
        BenchFolder ours;
        BenchFolder plain;
        make_files(ours.path(), "IMG_", count, "");
        make_files(plain.path(), "IMG_", count, "");
        const auto run_ours = [&] {
            ours_total += timed([&] {
                const zolvane::RenamePlan plan = plan_prefix(ours.path());
                if (zolvane::carry_out_plan(plan, window_control()).applied != plan.size()) {
                    state.SkipWithError("Run did not carry out every item");
                }
                benchmark::DoNotOptimize(plan_prefix(ours.path()));
            });
        };
        const auto run_floor = [&] {
            floor_total += timed([&] {
                if (!floor_prefix(plain.path())) {
                    state.SkipWithError("the plain loop failed");
                }
            });
        };
        in_turn(run_ours, run_floor, floor_first);
        if (renamed_count(ours.path()) != static_cast<std::size_t>(count) ||
            renamed_count(plain.path()) != static_cast<std::size_t>(count)) {
            state.SkipWithError("not every file was renamed");
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours_total * 1e3 / n;
    state.counters["floor_ms"] = floor_total * 1e3 / n;
    state.counters["ratio_to_floor"] = ours_total / floor_total;
    state.SetItemsProcessed(static_cast<int64_t>(count) * state.iterations());
}
BENCHMARK(BM_plan_and_run_against_the_floor)->Arg(100'000)->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
