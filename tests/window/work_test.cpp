#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "tests/support/temp_folder.h"
#include "tests/window/window_fixture.h"
#include "carry/carry_ways.h"
#include "window/catalogue.h"

namespace zolvane::testing {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using Kind = FakeDialogs::Kind;

Names names_in(const fs::path& folder)
{
    Names names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Holds the carrier at a chosen step until the test lets it go, so that the
// test acts while the work is known to be in the middle.
class Gate {
public:
    // `at` decides, at each step, whether this is the step to hold.
    Gate(ZolvaneApp& app, std::function<bool()> at) : _app(app)
    {
        _app.set_carry_step([this, at = std::move(at)] {
            if (_held || !at()) {
                return;
            }
            _held = true;
            _reached = true;
            while (!_open) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    ~Gate()
    {
        open();
        _app.set_carry_step(nullptr);
    }

    // Turns the event loop until the carrier waits at the gate.
    [[nodiscard]] bool wait_reached()
    {
        QElapsedTimer clock;
        clock.start();
        while (!_reached && clock.elapsed() < 30'000) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return _reached;
    }
    void open() { _open = true; }

private:
    ZolvaneApp& _app;
    bool _held = false;  // the worker's alone
    std::atomic<bool> _reached{false};
    std::atomic<bool> _open{false};
};

class WorkTest : public WindowTest {
protected:
    void plan_prefix(const TempFolder& source)
    {
        dialogs.shown.clear();
        type("folder_var", text_of(source.path()));
        use_mode("mode_prefix");
        type("new_name_var", "2024_");
        click("preview_btn");
        ASSERT_TRUE(dialogs.shown.empty());
    }

    // Whether the form is closed to edits and only Stop and the language
    // remain to be used.
    bool form_locked()
    {
        for (const char* name : {"folder_var", "browse_btn", "output_folder_var", "output_browse_btn", "new_format_var",
                                 "mode_combo", "new_name_var", "preview_btn", "apply_btn", "clear_btn", "undo_btn"}) {
            if (widget(name)->isEnabled()) {
                ADD_FAILURE() << name << " stays usable while work goes on";
                return false;
            }
        }
        return widget<QPushButton>("stop_btn")->isEnabled() && widget<QComboBox>("lang_combo")->isEnabled();
    }
};

// Turns the event loop until `done`, for at most half a minute.
template <class Done>
[[nodiscard]] bool turn_until(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 30'000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return done();
}

TEST_F(WorkTest, LongRunKeepsTheWindowAnsweringAndProgressOnlyGrows)
{
    TempFolder source;
    for (int k = 0; k < 40; ++k) {
        source.write("f" + std::to_string(100 + k) + ".txt", "x");
    }
    plan_prefix(source);
    // The worker is held before items 20 and 30, each time until the test
    // lets it go: the window is checked while the carrier is known to be in
    // the middle of the run.
    std::atomic<int> held_at{0};
    std::atomic<bool> go{false};
    int steps = 0;  // the worker's alone
    app->set_carry_step([&] {
        ++steps;
        if (steps != 20 && steps != 30) {
            return;
        }
        held_at = steps;
        while (!go.exchange(false)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::vector<int> values;
    int last_maximum = -1;  // the bar's end when it took its last value
    QObject::connect(widget<QProgressBar>("progress_bar"), &QProgressBar::valueChanged, [&](int value) {
        values.push_back(value);
        last_maximum = widget<QProgressBar>("progress_bar")->maximum();
    });
    QStringList lines;
    QObject::connect(widget<QProgressBar>("progress_bar"), &QProgressBar::valueChanged,
                     [&] { lines << widget<QLabel>("progress_label")->text(); });

    press("apply_btn");
    ASSERT_TRUE(app->busy());
    EXPECT_TRUE(form_locked());
    // Held at item 20, the window keeps answering: its own timer shows the
    // progress line of work that has lasted.
    ASSERT_TRUE(turn_until([&] { return held_at == 20 && widget<QFrame>("progress_frame")->isVisible(); }))
        << "the window stood still while the carrier worked";
    go = true;
    // Held at item 30, with the progress of the items before it shown.
    ASSERT_TRUE(turn_until([&] { return held_at == 30 && !values.empty(); })) << "no progress was shown";
    EXPECT_TRUE(form_locked());
    EXPECT_TRUE(lines.front().startsWith("正在执行：")) << lines.front().toStdString();
    // The language changes the progress line at once, the carrier still held.
    pick("lang_combo", lang_english);
    EXPECT_TRUE(widget<QLabel>("progress_label")->text().startsWith("Working: "))
        << widget<QLabel>("progress_label")->text().toStdString();
    go = true;
    wait_until_idle();
    app->set_carry_step(nullptr);

    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    // The Run's progress reached its end. The Preview that follows a Run may
    // show its own progress, of a length not yet known, once it has lasted.
    EXPECT_EQ(values.back(), last_maximum);
    EXPECT_TRUE(lines.back().startsWith("Working: 40 of 40 files")) << lines.back().toStdString();
    EXPECT_FALSE(widget<QFrame>("progress_frame")->isVisible());
    EXPECT_FALSE(app->busy());
    EXPECT_EQ(kinds(), (std::vector{Kind::question, Kind::info}));
    EXPECT_EQ(dialogs.shown.back().message, "Completed. Processed: 40 files");
    EXPECT_TRUE(widget<QPushButton>("preview_btn")->isEnabled());
    EXPECT_FALSE(widget<QPushButton>("stop_btn")->isEnabled());
}

// Work that ends before the delay shows no progress line; the delay is put
// beyond what a busy machine could take over two files, so the test does
// not hang on the clock.
TEST_F(WorkTest, ShortWorkShowsNoProgress)
{
    app->set_progress_delay(std::chrono::hours(1));
    const TempFolder source{file("a.txt"), file("b.txt")};
    bool shown = false;
    QObject::connect(widget<QProgressBar>("progress_bar"), &QProgressBar::valueChanged, [&] { shown = true; });
    plan_prefix(source);
    click("apply_btn");
    EXPECT_FALSE(shown);
    EXPECT_FALSE(widget<QFrame>("progress_frame")->isVisible());
}

TEST_F(WorkTest, StopDuringACopyOfLargeFilesKeepsTheDoneOnesAndLeavesNothingElse)
{
    struct Case {
        QString lang;
        QString summary;
        QString undo_summary;
    };
    const Case cases[] = {
        {lang_chinese, "已停止。已完成：1/3 个，失败：0 个。其余文件未改动。", "撤销完成，共恢复：1 个文件"},
        {lang_english, "Stopped. Done: 1 of 3. Failed: 0. The other files were not touched.",
         "Undone. Restored: 1 files"},
    };
    const std::string big(std::size_t{20} << 20, 'q');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang.toStdString());
        TempFolder source;
        TempFolder out;
        for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
            source.write(name, big);
        }
        pick("lang_combo", c.lang);
        type("output_folder_var", text_of(out.path()));
        plan_prefix(source);
        dialogs.shown.clear();

        // Held inside the second copy: the first is published, the second
        // has begun and written its first chunk.
        int steps_after_first = 0;
        Gate gate(*app, [&] { return fs::exists(out / "2024_a.bin") && ++steps_after_first == 2; });
        press("apply_btn");
        ASSERT_TRUE(gate.wait_reached());
        press("stop_btn");
        gate.open();
        wait_until_idle();

        EXPECT_EQ(names_in(out.path()), (Names{"2024_a.bin"}));
        EXPECT_EQ(out.read("2024_a.bin"), big);
        EXPECT_EQ(source.names(), (Names{"a.bin", "b.bin", "c.bin"}));
        for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
            EXPECT_EQ(source.read(name), big) << name;
        }
        ASSERT_EQ(kinds(), (std::vector{Kind::question, Kind::info}));
        EXPECT_EQ(dialogs.shown.back().message, c.summary);
        // As after every Run, the preview is made afresh.
        EXPECT_EQ(app->held_plan().size(), 3u);
        EXPECT_TRUE(widget<QPushButton>("undo_btn")->isEnabled());

        dialogs.shown.clear();
        click("undo_btn");
        EXPECT_TRUE(names_in(out.path()).empty());
        EXPECT_EQ(source.names(), (Names{"a.bin", "b.bin", "c.bin"}));
        ASSERT_EQ(kinds(), (std::vector{Kind::question, Kind::info}));
        EXPECT_EQ(dialogs.shown.back().message, c.undo_summary);
        type("output_folder_var", "");
    }
}

TEST_F(WorkTest, StopDuringAnUndoKeepsTheRestForTheNextUndo)
{
    TempFolder source;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        source.write(name, name);
    }
    plan_prefix(source);
    RunClock clock;
    click("apply_btn");
    clock.stop();
    dialogs.shown.clear();

    // The undo goes from the last item back; it is held before its second.
    int steps = 0;
    {
        Gate gate(*app, [&] { return ++steps == 2; });
        press("undo_btn");
        ASSERT_TRUE(gate.wait_reached());
        press("stop_btn");
        gate.open();
        wait_until_idle();
    }
    EXPECT_EQ(source.names(), (Names{"2024_a.txt", "2024_b.txt", "c.txt"}));
    ASSERT_EQ(kinds(), (std::vector{Kind::question, Kind::info}));
    EXPECT_EQ(dialogs.shown.back().message, "已停止。已完成：1/3 个，失败：0 个。其余文件未改动。");
    ASSERT_TRUE(widget<QPushButton>("undo_btn")->isEnabled());

    dialogs.shown.clear();
    click("undo_btn");
    EXPECT_EQ(source.names(), (Names{"a.txt", "b.txt", "c.txt"}));
    EXPECT_TRUE(clock.asks(dialogs.shown.front().message, lang_chinese, 2, text_of(source.path())))
        << dialogs.shown.front().message.toStdString();
}

TEST_F(WorkTest, StopDuringAPreviewKeepsTheOldPreviewAndPlan)
{
    // Big enough that the planner passes many places where it looks for a
    // stop long before it could end.
    TempFolder source;
#ifdef _WIN32
    // Under Wine each file takes a hundred times as long to make, and to plan.
    constexpr int files = 3'000;
#else
    constexpr int files = 30'000;
#endif
    for (int k = 0; k < files; ++k) {
        std::ofstream(source / ("f" + std::to_string(k)));
    }
    const TempFolder small{file("a.txt")};
    plan_prefix(small);
    const QString lines = widget<QPlainTextEdit>("preview_text")->toPlainText();
    const RenamePlan plan = app->held_plan();

    type("folder_var", text_of(source.path()));
    press("preview_btn");
    press("stop_btn");
    wait_until_idle();
    EXPECT_EQ(widget<QPlainTextEdit>("preview_text")->toPlainText(), lines);
    EXPECT_EQ(app->held_plan(), plan);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(WorkTest, ClosingDuringARunAsksFirst)
{
    struct Case {
        const char* name;
        bool answer;
        Names after;
        std::vector<Kind> dialogs;
        bool visible;
    };
    const Case cases[] = {
        {"no: the run goes on",
         false,
         {"2024_a.txt", "2024_b.txt"},
         {Kind::question, Kind::question, Kind::info},
         true},
        {"yes: stopped at the next item, then closed",
         true,
         {"2024_a.txt", "b.txt"},
         {Kind::question, Kind::question},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder source{file("a.txt"), file("b.txt")};
        window.show();
        plan_prefix(source);
        dialogs.shown.clear();
        dialogs.answer_yes = true;
        int steps = 0;
        Gate gate(*app, [&] { return ++steps == 2; });
        press("apply_btn");
        ASSERT_TRUE(gate.wait_reached());

        dialogs.answer_yes = c.answer;
        EXPECT_FALSE(window.close());
        ASSERT_EQ(dialogs.shown.size(), 2u);
        EXPECT_EQ(dialogs.shown[1].message, "仍在执行中。要停止并关闭吗？");
        gate.open();
        wait_until_idle();

        EXPECT_EQ(source.names(), c.after);
        EXPECT_EQ(kinds(), c.dialogs);
        EXPECT_EQ(window.isVisible(), c.visible);
    }
}

}  // namespace
}  // namespace zolvane::testing
