// Preview in the window against the planner alone, over folders of 100,000
// and 1,000,000 files: the window's share (names to text, one setPlainText,
// the first paint) should stay within a third of the planner's own time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "bench/bench_fixture.h"
#include "planning/rename_plan.h"
#include "window/dialogs.h"
#include "window/zolvane_app.h"

namespace {

namespace fs = std::filesystem;

const fs::path& bench_folder(std::size_t count)
{
    static std::map<std::size_t, std::unique_ptr<zolvane::bench::ReadOnlyFixture>> folders;
    auto& folder = folders[count];
    if (!folder) folder = std::make_unique<zolvane::bench::ReadOnlyFixture>(count);
    return folder->path();
}

// Answers nothing: a successful Preview opens no dialog.
class SilentDialogs final : public zolvane::Dialogs {
public:
    void show_error(const QString&, const QString& message) override
    {
        std::fprintf(stderr, "unexpected error: %s\n", message.toUtf8().constData());
        std::abort();
    }
    void show_warning(const QString&, const QString&) override {}
    void show_info(const QString&, const QString&) override {}
    bool ask_yes_no(const QString&, const QString&) override { return false; }
    std::optional<QString> choose_folder() override { return std::nullopt; }
};

double seconds_of(auto&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void plan_alone(const fs::path& folder)
{
    auto plan =
        zolvane::build_rename_plan(folder, "前面追加", "2024_", "", true, "全部", std::nullopt, std::nullopt, "");
    benchmark::DoNotOptimize(plan);
}

void BM_PlannerAlone(benchmark::State& state)
{
    const fs::path& folder = bench_folder(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        plan_alone(folder);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The Preview button, until the worker has handed the plan back and the
// window has shown it.
void preview_and_wait(QWidget& window, zolvane::ZolvaneApp& app)
{
    window.findChild<QPushButton*>("preview_btn")->click();
    while (app.busy()) {
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    QApplication::processEvents();
}

// The Preview button of a shown window, until its events are handled. The
// planner alone is timed in the same iteration, so both see the same cache
// state and machine load.
void BM_WindowPreview(benchmark::State& state)
{
    const std::size_t bench_files = static_cast<std::size_t>(state.range(0));
    const fs::path& folder = bench_folder(bench_files);
    QWidget window;
    SilentDialogs dialogs;
    zolvane::ZolvaneApp app(&window, dialogs);
    window.show();
    window.findChild<QLineEdit*>("folder_var")->setText(QFile::decodeName(folder.c_str()));
    auto* mode = window.findChild<QComboBox*>("mode_combo");
    mode->setCurrentIndex(mode->findData(QVariant::fromValue(zolvane::Mode::prefix)));
    window.findChild<QLineEdit*>("new_name_var")->setText(QStringLiteral("2024_"));
    QApplication::processEvents();

    // The peak of the first Preview over the window's idle size, per file:
    // the plan it holds, the text it shows, and whatever both took on the way.
    std::ofstream("/proc/self/clear_refs") << "5";  // restarts the peak (VmHWM) at the current size
    const long idle = zolvane::bench::status_kib("VmRSS:");
    preview_and_wait(window, app);
    const long first_peak = zolvane::bench::status_kib("VmHWM:");

    // That Preview, and one untimed run of the planner, so that neither side
    // pays alone for what the first run in a process pays.
    plan_alone(folder);
    double window_time = 0;
    double planner_time = 0;
    bool planner_first = false;
    for (auto _ : state) {
        state.PauseTiming();
        if (planner_first) planner_time += seconds_of([&] { plan_alone(folder); });
        state.ResumeTiming();
        window_time += seconds_of([&] { preview_and_wait(window, app); });
        state.PauseTiming();
        if (!planner_first) planner_time += seconds_of([&] { plan_alone(folder); });
        planner_first = !planner_first;
        state.ResumeTiming();
    }
    state.counters["window_peak_bytes_per_file"] = (first_peak - idle) * 1024.0 / static_cast<double>(bench_files);
    state.counters["process_peak_bytes_per_file"] = first_peak * 1024.0 / static_cast<double>(bench_files);
    if (app.held_plan().size() != bench_files ||
        window.findChild<QPlainTextEdit*>("preview_text")->toPlainText().count(QLatin1Char('\n')) !=
            static_cast<qsizetype>(bench_files)) {
        state.SkipWithError("the preview did not show every file");
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["window_ms"] = window_time * 1e3 / n;
    state.counters["planner_ms"] = planner_time * 1e3 / n;
    state.counters["ratio_to_planner"] = window_time / planner_time;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_PlannerAlone)->Arg(100'000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_WindowPreview)->Arg(100'000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_WindowPreview)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(4);

int main(int argc, char* argv[])
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    benchmark::Initialize(&argc, argv);
    int qt_argc = 1;
    QApplication app(qt_argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
