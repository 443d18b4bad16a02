// zolvane-cli against what it does in-process and against the floor of its
// work, side by side in one run: `plan` over 100,000 files beside the
// planner's own plan of the same folder; `run` of 100,000 renames with its
// journal beside a plain loop of no-replace renames; and the start-up of
// `plan` on an empty folder beside starting a program that does nothing.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_fixture.h"
#include "planning/rename_plan.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using zolvane::bench::fill_folder;
using zolvane::bench::fresh_folder;

constexpr const char* cli_program = ZOLVANE_CLI_PROGRAM;

double seconds_of(auto&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs `arguments` with its output to /dev/null and its state folder under
// `state`; its exit code.
int run_program(const std::vector<std::string>& arguments, const fs::path& state)
{
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env_text{"XDG_STATE_HOME=" + state.string(), "PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

class Folder {
public:
    explicit Folder(const char* what) : _path(fresh_folder(what)) {}
    ~Folder() { fs::remove_all(_path); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const fs::path& path() const { return _path; }

private:
    fs::path _path;
};

// The two take turns at going first, so both see the same cache state.
void in_turn(auto&& ours, auto&& theirs, bool& theirs_first)
{
    if (theirs_first) theirs();
    ours();
    if (!theirs_first) theirs();
    theirs_first = !theirs_first;
}

void BM_cli_plan_beside_the_planner(benchmark::State& state)
{
    const std::size_t files = static_cast<std::size_t>(state.range(0));
    Folder folder("bench-cli-plan");
    Folder home("bench-cli-state");
    fill_folder(folder.path(), files);
    double cli = 0, planner = 0;
    bool planner_first = false;
    for (auto _ : state) {
        in_turn(
            [&] {
                cli += seconds_of([&] {
                    if (run_program(
                            {cli_program, "plan", folder.path().string(), "--mode", "prefix", "--name", "2024_"},
                            home.path()) != 0) {
                        state.SkipWithError("zolvane-cli plan failed");
                    }
                });
            },
            [&] {
                planner += seconds_of([&] {
                    auto plan = zolvane::plan_renames(
                        {.folder = folder.path(), .mode = zolvane::Mode::prefix, .new_name = "2024_"});
                    if (plan.size() != files) std::abort();
                    benchmark::DoNotOptimize(plan);
                });
            },
            planner_first);
    }
    state.counters["cli_ms"] = cli * 1e3 / static_cast<double>(state.iterations());
    state.counters["planner_ms"] = planner * 1e3 / static_cast<double>(state.iterations());
    state.counters["ratio_to_planner"] = cli / planner;
}
BENCHMARK(BM_cli_plan_beside_the_planner)->Arg(100'000)->Iterations(5)->Unit(benchmark::kMillisecond);

// Each side renames a folder of its own, with as many files, to 2024_ and
// its name; the plain loop's names are formed before it is timed.
void BM_cli_run_beside_a_plain_loop(benchmark::State& state)
{
    const std::size_t files = static_cast<std::size_t>(state.range(0));
    double cli = 0, plain = 0;
    bool plain_first = false;
    for (auto _ : state) {
        // The setup is in the benchmark's own time; the counters time the two
        // sides alone.
        Folder ours("bench-cli-run");
        Folder theirs("bench-cli-loop");
        Folder home("bench-cli-state");
        fill_folder(ours.path(), files);
        fill_folder(theirs.path(), files);
        std::vector<std::pair<std::string, std::string>> names;
        for (const auto& entry : fs::directory_iterator(theirs.path())) {
            names.emplace_back(entry.path().string(),
                               (theirs.path() / ("2024_" + entry.path().filename().string())).string());
        }
        ::sync();
        in_turn(
            [&] {
                cli += seconds_of([&] {
                    if (run_program({cli_program, "run", ours.path().string(), "--mode", "prefix", "--name", "2024_",
                                     "--yes", "--quiet"},
                                    home.path()) != 0) {
                        state.SkipWithError("zolvane-cli run failed");
                    }
                });
            },
            [&] {
                plain += seconds_of([&] {
                    for (const auto& [from, to] : names) {
                        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
                            state.SkipWithError("the plain loop failed");
                        }
                    }
                });
            },
            plain_first);
    }
    state.counters["cli_ms"] = cli * 1e3 / static_cast<double>(state.iterations());
    state.counters["plain_ms"] = plain * 1e3 / static_cast<double>(state.iterations());
    state.counters["ratio_to_plain"] = cli / plain;
}
BENCHMARK(BM_cli_run_beside_a_plain_loop)->Arg(100'000)->Iterations(3)->Unit(benchmark::kMillisecond);

// The start-up, as a script calling it sees it: from the spawn to the exit.
void BM_cli_start_up_on_an_empty_folder(benchmark::State& state)
{
    Folder folder("bench-cli-empty");
    Folder home("bench-cli-state");
    double cli = 0, floor = 0;
    bool floor_first = false;
    for (auto _ : state) {
        in_turn(
            [&] {
                cli += seconds_of([&] {
                    // An empty folder is a plan of nothing, exit code 0.
                    if (run_program({cli_program, "plan", folder.path().string(), "--mode", "prefix", "--name", "x"},
                                    home.path()) != 0) {
                        state.SkipWithError("zolvane-cli plan failed");
                    }
                });
            },
            [&] { floor += seconds_of([&] { (void)run_program({"/bin/true"}, home.path()); }); }, floor_first);
    }
    state.counters["cli_ms"] = cli * 1e3 / static_cast<double>(state.iterations());
    state.counters["true_ms"] = floor * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_cli_start_up_on_an_empty_folder)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
