// Preview in the window against the planner alone, over a folder of 100,000
// files: the window's share (names to text, one setPlainText, the first paint)
// should stay within the planner's own time, i.e. a total within 2x.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "planning/rename_plan.h"
#include "window/dialogs.h"
#include "window/zolvane_app.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t bench_files = 100'000;

// A folder of empty files, made once and removed at exit.
class BenchFolder {
public:
    explicit BenchFolder(std::size_t count)
    {
        std::string pattern = (fs::temp_directory_path() / "zolvane-bench-preview-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path_ = pattern;
        char name[32];
        for (std::size_t i = 0; i < count; ++i) {
            std::snprintf(name, sizeof name, "IMG_%07zu.jpg", i);
            const int fd = ::open((path_ / name).c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
            if (fd < 0) {
                std::abort();
            }
            ::close(fd);
        }
    }
    ~BenchFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

const BenchFolder& bench_folder()
{
    static BenchFolder folder(bench_files);
    return folder;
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
    auto plan = zolvane::build_rename_plan(folder, "前面追加", "2024_", "", true, "全部", std::nullopt,
                                           std::nullopt, "");
    benchmark::DoNotOptimize(plan);
}

void BM_PlannerAlone(benchmark::State& state)
{
    const fs::path& folder = bench_folder().path();
    for (auto _ : state) {
        plan_alone(folder);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(bench_files));
}

// The Preview button of a shown window, until its events are handled. The
// planner alone is timed in the same iteration, so both see the same cache
// state and machine load.
void BM_WindowPreview(benchmark::State& state)
{
    const fs::path& folder = bench_folder().path();
    QWidget window;
    SilentDialogs dialogs;
    zolvane::ZolvaneApp app(&window, dialogs);
    window.show();
    window.findChild<QLineEdit*>("folder_var")->setText(QFile::decodeName(folder.c_str()));
    app.mode_key_var.set(QStringLiteral("prefix"));
    window.findChild<QLineEdit*>("new_name_var")->setText(QStringLiteral("2024_"));
    QPushButton* preview = app.preview_btn;

    double window_time = 0;
    double planner_time = 0;
    for (auto _ : state) {
        window_time += seconds_of([&] {
            preview->click();
            QApplication::processEvents();
        });
        state.PauseTiming();
        planner_time += seconds_of([&] { plan_alone(folder); });
        state.ResumeTiming();
    }
    if (app.held_plan().size() != bench_files || app.preview_text->blockCount() < static_cast<int>(bench_files)) {
        state.SkipWithError("the preview did not show every file");
    }
    state.counters["ratio_to_planner"] = window_time / planner_time;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(bench_files));
}

}  // namespace

BENCHMARK(BM_PlannerAlone)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_WindowPreview)->Unit(benchmark::kMillisecond)->MinTime(2);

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
