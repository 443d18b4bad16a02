// Undo Run beyond the window: what a window finds of the last Run at start,
// after a close, a kill, a bad journal, and with two windows at once.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#ifdef __linux__
#include <sys/mount.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/temp_folder.h"
#include "tests/window/window_fixture.h"
#include "carry/journal/journal_records.h"
#include "carry/journal/newest_journal.h"
#include "carry/journal/run_journal.h"
#include "carry/state_folder.h"
#include "window/catalogue.h"

namespace zolvane::testing {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using Kind = FakeDialogs::Kind;

std::string read_bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Another window of the same user, as a second start of the program makes
// it: the same state folder, dialogs of its own.
struct OtherWindow {
    OtherWindow()
    {
        app = std::make_unique<ZolvaneApp>(&window, dialogs);
        window.show();
        wait_for_start_up(*app);
    }

    template <typename W>
    W* widget(const char* name) const
    {
        return window.findChild<W*>(QLatin1String(name));
    }

    bool undo_enabled() const { return widget<QPushButton>("undo_btn")->isEnabled(); }

    // Clicks and waits until the work has ended.
    void click(QPushButton* button)
    {
        button->click();
        QElapsedTimer clock;
        clock.start();
        while (app->busy() && clock.elapsed() < 60'000) {
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        }
    }
    void undo() { click(widget<QPushButton>("undo_btn")); }

    // A Run of the prefix mode over `folder`, answered yes.
    void run_prefix(const fs::path& folder, const QString& prefix)
    {
        app->form().folder_var.set(text_of(folder));
        QComboBox* mode = widget<QComboBox>("mode_combo");
        mode->setCurrentIndex(mode->findData(QVariant::fromValue(Mode::prefix)));
        app->form().new_name_var.set(prefix);
        click(widget<QPushButton>("preview_btn"));
        click(widget<QPushButton>("apply_btn"));
    }

    QWidget window;
    FakeDialogs dialogs;
    std::unique_ptr<ZolvaneApp> app;
};

class JournalWindowTest : public SampleFolderWindowTest {
protected:
    // Below state_home, named as the platform names it.
    fs::path state_folder() const { return default_state_folder(); }

    Names journals() const
    {
        Names names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(state_folder(), ec)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    void run_prefix(const QString& prefix)
    {
        use_mode("mode_prefix");
        type("new_name_var", prefix);
        click("preview_btn");
        click("apply_btn");
        dialogs.shown.clear();
    }

    // The sample folder as the fixture made it.
    void lay_out_again()
    {
        for (const std::string& name : folder.names()) {
            fs::remove(folder / name);
        }
        folder.write("b.txt", "bee");
        folder.write("a.jpg", "ay");
        folder.write("c", "see");
    }

    QString interrupted_message(std::size_t done) const
    {
        return "上次在 " + text_of(folder.path()) + " 的执行在完成 " + QString::number(done) +
               "/3 个文件后中断。可用“撤销执行”撤回。";
    }
};

// Sets the time a journal gives its run, its checksum made anew.
void set_run_time(const fs::path& journal, const QDateTime& time)
{
    std::string bytes = read_bytes(journal);
    const std::size_t body_at = carry_detail::journal_header_size + 4;
    std::uint32_t size = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        size |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[body_at - 4 + i])) << (8 * i);
    }
    const auto seconds = static_cast<std::uint64_t>(time.toSecsSinceEpoch());
    for (std::size_t i = 0; i < 8; ++i) {
        bytes[body_at + 1 + i] = static_cast<char>(seconds >> (8 * i));
    }
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[body_at + 9 + i] = 0;
    }
    const std::uint32_t sum = carry_detail::crc32(std::string_view(bytes).substr(body_at, size));
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[body_at + size + i] = static_cast<char>(sum >> (8 * i));
    }
    write_bytes(journal, bytes);
}

// Closed and started again, the window offers the last Run's undo, naming
// that Run's folder and time as the user's locale writes it; undone, it is
// offered no more.
TEST_F(JournalWindowTest, UndoAfterCloseAndRestart)
{
    run_prefix("2024_");
    app.reset();
    ASSERT_EQ(journals().size(), 1u);
    set_run_time(state_folder() / journals().front(), QDateTime(QDate(2026, 3, 1), QTime(9, 5)));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    OtherWindow restarted;
    EXPECT_TRUE(restarted.dialogs.shown.empty());
    EXPECT_TRUE(restarted.undo_enabled());
    restarted.undo();
    QLocale::setDefault(QLocale::system());

    ASSERT_EQ(restarted.dialogs.shown.size(), 2u);
    EXPECT_EQ(restarted.dialogs.shown[0].message,
              "将撤销上次执行（01.03.26 09:05）的 3 个文件，源文件夹：\n" + text_of(folder.path()) + "\n\n是否继续？");
    EXPECT_EQ(restarted.dialogs.shown[1].message, "撤销完成，共恢复：3 个文件");
    EXPECT_EQ(folder.names(), (Names{"a.jpg", "b.txt", "c"}));
    EXPECT_EQ(folder.read("b.txt"), "bee");
    EXPECT_FALSE(restarted.undo_enabled());

    const OtherWindow again;
    EXPECT_FALSE(again.undo_enabled());
    EXPECT_TRUE(again.dialogs.shown.empty());
}

// An interrupted run, as a kill leaves it: a journal whose first items were
// carried out, and whose end never came.
void leave_interrupted_run(const fs::path& state_path, const fs::path& folder, std::size_t carried_out)
{
    StateFolder state;
    ASSERT_FALSE(state.open(state_path, StateFolder::Missing::create));
    const RenamePlan plan = {
        {folder / "a.jpg", folder / "x_a.jpg", Op::rename},
        {folder / "b.txt", folder / "x_b.txt", Op::rename},
        {folder / "c", folder / "x_c", Op::rename},
    };
    std::error_code ec;
    const std::unique_ptr<RunJournal> journal = RunJournal::begin(state, folder, plan, ec);
    ASSERT_TRUE(journal);
    std::vector<std::optional<FileIdentity>> ahead;
    for (const RenamePlanItem& item : plan) {
        FileIdentity source;
        ASSERT_FALSE(identify(item.src, source));
        ahead.emplace_back(source);
    }
    journal->before_items(0, ahead);
    for (std::size_t k = 0; k < carried_out; ++k) {
        journal->after_item(k, carry_out_item(plan[k]));
    }
}

// What a window shows at start, by what the newest journal holds; whatever
// it offers, its undo brings the folder back.
TEST_F(JournalWindowTest, ButtonAndMessageAtStartFollowTheNewestJournal)
{
    struct Row {
        const char* label;
        std::function<void()> before;
        bool enabled;
        std::optional<std::size_t> interrupted_after;
    };
    const Row rows[] = {
        {"no journal at all", [] {}, false, {}},
        {"a finished run", [this] { run_prefix("2024_"); }, true, {}},
        {"a run taken back already",
         [this] {
             run_prefix("2024_");
             click("undo_btn");
         },
         false,
         {}},
        {"a run that carried out nothing",
         [this] {
             use_mode("mode_prefix");
             type("new_name_var", "y_");
             click("preview_btn");
             for (const std::string name : {"a.jpg", "b.txt", "c"}) {
                 folder.write("y_" + name, "in the way");
             }
             click("apply_btn");
         },
         false,
         {}},
        {"a run killed after two of three files", [this] { leave_interrupted_run(state_folder(), folder.path(), 2); },
         true, 2},
        {"a run killed before its first file",
         [this] { leave_interrupted_run(state_folder(), folder.path(), 0); },
         false,
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        fs::remove_all(state_folder());
        lay_out_again();
        row.before();
        const Names left = folder.names();

        OtherWindow started;

        EXPECT_EQ(started.undo_enabled(), row.enabled);
        if (row.interrupted_after) {
            ASSERT_EQ(started.dialogs.shown.size(), 1u);
            EXPECT_EQ(started.dialogs.shown[0].kind, Kind::info);
            EXPECT_EQ(started.dialogs.shown[0].title, "执行中断");
            EXPECT_EQ(started.dialogs.shown[0].message, interrupted_message(*row.interrupted_after));
            started.dialogs.shown.clear();
        }
        EXPECT_TRUE(started.dialogs.shown.empty());
        if (row.enabled) {
            started.undo();
            Names expected{"a.jpg", "b.txt", "c"};
            for (const std::string& name : left) {
                if (name.starts_with("y_")) {
                    expected.push_back(name);
                }
            }
            EXPECT_EQ(folder.names(), expected);
        } else {
            EXPECT_EQ(folder.names(), left);
        }
        dialogs.shown.clear();
    }
}

// Writes `bytes` as a journal newer than any run makes.
fs::path plant_newer(const fs::path& state, const std::string& bytes)
{
    const fs::path file = state / "run-9000000000000000-00000000.journal";
    write_bytes(file, bytes);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    return file;
}

// A journal that cannot be read stands in no one's way: no dialog, one line
// on standard error, and the Run before it is offered as if it were newest.
// One whose tail was torn keeps what came before the tear.
TEST_F(JournalWindowTest, BadJournalsAreSkippedWithoutADialog)
{
    run_prefix("2024_");
    const fs::path good = state_folder() / journals().front();
    const std::string good_bytes = read_bytes(good);
    struct Row {
        const char* label;
        std::function<fs::path(const fs::path&)> plant;
        const char* why;  // empty: read, torn tail and all
    };
    const Row rows[] = {
        {"garbage", [](const fs::path& s) { return plant_newer(s, std::string(3000, '\x42')); }, "not a run journal"},
        {"another version",
         [&](const fs::path& s) {
             std::string bytes = good_bytes;
             bytes[carry_detail::journal_magic.size()] = 9;
             return plant_newer(s, bytes);
         },
         "written in another version of its format (9)"},
        {"cut short by a power cut inside its plan",
         [&](const fs::path& s) { return plant_newer(s, good_bytes.substr(0, 60)); },
         "it ends before its plan is complete"},
        {"too large",
         [](const fs::path& s) {
             const fs::path file = plant_newer(s, "");
             fs::resize_file(file, carry_detail::journal_size_limit + 1);
             return file;
         },
         "too large (268435457 bytes)"},
        {"a link in its place",
         [&](const fs::path& s) {
             const fs::path file = s / "run-9000000000000000-00000000.journal";
             fs::create_symlink(good, file);
             return file;
         },
         "a link stands in its place"},
        {"unreadable: a folder in its place",
         [](const fs::path& s) {
             const fs::path file = s / "run-9000000000000000-00000000.journal";
             fs::create_directory(file);
             return file;
         },
         "it cannot be opened: Is a directory"},
        // The good journal itself, torn (the last row: it goes afterwards).
        {"a torn record after complete ones",
         [&](const fs::path&) {
             write_bytes(good, good_bytes + std::string("\x30\x00\x00\x00\x02torn", 9));
             return good;
         },
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const fs::path bad = row.plant(state_folder());
        ::testing::internal::CaptureStderr();

        const OtherWindow started;

        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(started.dialogs.shown.empty());
        EXPECT_TRUE(started.undo_enabled());
        if (*row.why != '\0') {
            EXPECT_EQ(err, "zolvane: skipped the run journal " + bad.string() + ": " + row.why + "\n");
        } else {
            EXPECT_EQ(err, "");
        }
        fs::remove_all(bad);
    }
}

// The newest journal is read on the worker while the window is up: with the
// worker held just before it reads, the window comes up with its form free
// and its event loop turning, and offers Undo Run once the worker has read it.
TEST_F(JournalWindowTest, NewestJournalIsReadWithoutHoldingUpTheWindow)
{
    constexpr std::size_t items = 1234;
    using PathText = fs::path::string_type;
    {
        RenamePlan plan;
        plan.reserve(items, items * 20);
        const std::uint32_t folder_id = plan.folder_id((folder.path() / "").native());
        for (std::size_t k = 0; k < items; ++k) {
            const std::string number = std::to_string(k);
            const fs::path::string_type from(number.begin(), number.end());
            plan.push_names(folder_id, PathText(1, 'f') + from, folder_id, PathText(1, 'g') + from, Op::rename);
        }
        StateFolder state;
        ASSERT_FALSE(state.open(state_folder(), StateFolder::Missing::create));
        std::error_code ec;
        const std::unique_ptr<RunJournal> journal = RunJournal::begin(state, folder.path(), plan, ec);
        ASSERT_TRUE(journal) << ec.message();
        for (std::size_t first = 0; first < items;) {
            const std::size_t last = journal->batch_end(first);
            const std::vector<std::optional<FileIdentity>> sources(last - first);
            journal->before_items(first, sources);
            for (std::size_t k = first; k < last; ++k) {
                journal->after_item(k, {ItemOutcome::done, {}, {}});
            }
            first = last;
        }
        journal->finish();
        ASSERT_FALSE(journal->lost());
    }

    // Outlives the window, whose worker waits on it.
    std::promise<void> reached;
    std::promise<void> opened;
    const std::shared_future<void> open = opened.get_future().share();
    std::future<void> at_gate = reached.get_future();
    QWidget window;
    FakeDialogs dialogs;
    bool on_window_thread = false;
    ZolvaneApp app(&window, dialogs, [&reached, open, &on_window_thread] {
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            on_window_thread = true;  // holding here would hold the window
            reached.set_value();
            return;
        }
        reached.set_value();
        open.wait();
    });
    // Lets the worker go once, at the latest before the window goes, whatever
    // fails meanwhile.
    struct LetGo {
        std::promise<void>& opened;
        bool done = false;
        void operator()()
        {
            if (!done) {
                done = true;
                opened.set_value();
            }
        }
        ~LetGo() { (*this)(); }
    } let_go{opened};
    window.show();
    ASSERT_EQ(at_gate.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the worker never started up";
    ASSERT_FALSE(on_window_thread) << "the journal is read on the window's thread";

    EXPECT_FALSE(app.busy());
    EXPECT_TRUE(window.findChild<QPushButton*>("preview_btn")->isEnabled());
    EXPECT_FALSE(window.findChild<QPushButton*>("undo_btn")->isEnabled());
    bool turned = false;
    QTimer::singleShot(0, [&turned] { turned = true; });
    while (!turned) {
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    EXPECT_FALSE(app.start_up_done()) << "the journal was taken as read while the worker was held before reading it";
    EXPECT_FALSE(window.findChild<QPushButton*>("undo_btn")->isEnabled());

    let_go();
    wait_for_start_up(app);
    EXPECT_TRUE(window.findChild<QPushButton*>("undo_btn")->isEnabled());
    EXPECT_TRUE(dialogs.shown.empty());
    dialogs.answer_yes = false;
    window.findChild<QPushButton*>("undo_btn")->click();
    ASSERT_EQ(dialogs.shown.size(), 1U);
    EXPECT_TRUE(dialogs.shown[0].message.contains("1234")) << dialogs.shown[0].message.toStdString();
}

// Two windows at once each journal their own Runs; two may offer the same
// Run's undo, and only the first to ask carries it out.
TEST_F(JournalWindowTest, TwoWindowsNeverUndoTheSameRun)
{
    TempFolder other_folder;
    other_folder.write("d.txt", "dee");
    OtherWindow second;
    run_prefix("2024_");
    second.run_prefix(other_folder.path(), "2024_");
    EXPECT_EQ(journals().size(), 2u);
    EXPECT_EQ(folder.names(), (Names{"2024_a.jpg", "2024_b.txt", "2024_c"}));
    EXPECT_EQ(other_folder.names(), (Names{"2024_d.txt"}));
    second.dialogs.shown.clear();

    // A third window offers the newest Run, the second window's, and takes it back.
    OtherWindow third;
    ASSERT_TRUE(third.undo_enabled());
    third.undo();
    EXPECT_EQ(other_folder.names(), (Names{"d.txt"}));

    second.undo();
    ASSERT_EQ(second.dialogs.shown.size(), 2u);
    EXPECT_EQ(second.dialogs.shown[1].kind, Kind::info);
    EXPECT_EQ(second.dialogs.shown[1].title, "撤销执行");
    EXPECT_EQ(second.dialogs.shown[1].message, "这次执行已在另一个窗口中撤销。");
    EXPECT_EQ(other_folder.names(), (Names{"d.txt"}));
    EXPECT_FALSE(second.undo_enabled());

    // The first window's own Run is still its to undo.
    click("undo_btn");
    EXPECT_EQ(folder.names(), (Names{"a.jpg", "b.txt", "c"}));
}

// While another window takes the Run back, this one is told so and touches nothing.
TEST_F(JournalWindowTest, UndoWhileAnotherWindowUndoesTheSameRunIsRefused)
{
    run_prefix("2024_");
    StateFolder state;
    ASSERT_FALSE(state.open(state_folder(), StateFolder::Missing::leave));
    std::optional<OpenedJournal> other = open_newest_journal(state);
    ASSERT_TRUE(other);
    ASSERT_EQ(other->journal->claim_for_undo(), RunJournal::Claim::claimed);

    click("undo_btn");

    ASSERT_EQ(kinds(), (std::vector{Kind::question, Kind::info}));
    EXPECT_EQ(dialogs.shown[1].message, "另一个 Zolvane 窗口正在撤销这次执行。");
    EXPECT_EQ(folder.names(), (Names{"2024_a.jpg", "2024_b.txt", "2024_c"}));
    EXPECT_TRUE(widget<QPushButton>("undo_btn")->isEnabled());
}

// Where the state folder cannot be written, the Run still goes ahead, and its
// question says Undo Run lasts only as long as the window. A file stands
// where the folder would be made, which stops root as well as anyone.
TEST_F(JournalWindowTest, UnwritableStateFolderKeepsUndoInMemoryAndSaysSo)
{
    write_bytes(state_home / "not a folder", "x");
    use_state_home(state_home / "not a folder");
    use_mode("mode_prefix");
    type("new_name_var", "2024_");
    click("preview_btn");

    click("apply_btn");

    ASSERT_EQ(kinds(), (std::vector{Kind::question, Kind::info}));
    EXPECT_EQ(dialogs.shown[0].message,
              "无法保存本次执行的记录，“撤销执行”仅在本窗口打开期间可用。\n\n将对以下 3 "
              "个文件执行操作，源文件夹：\n" +
                  text_of(folder.path()) + "\n\n是否继续？");
    EXPECT_EQ(folder.names(), (Names{"2024_a.jpg", "2024_b.txt", "2024_c"}));
    EXPECT_TRUE(widget<QPushButton>("undo_btn")->isEnabled());
    EXPECT_FALSE(OtherWindow().undo_enabled());

    dialogs.shown.clear();
    click("undo_btn");
    ASSERT_EQ(kinds(), (std::vector{Kind::question, Kind::info}));
    EXPECT_EQ(folder.names(), (Names{"a.jpg", "b.txt", "c"}));
}

// An Undo while the Run's folder is not there (a stick not plugged in) says
// so and touches nothing; Undo Run stays, and works once the folder is back.
TEST_F(JournalWindowTest, UndoWithTheFolderMissingSaysSoAndStaysAvailable)
{
    run_prefix("2024_");
    const fs::path away = state_home / "unplugged";
    fs::rename(folder.path(), away);

    click("undo_btn");

    ASSERT_EQ(kinds(), (std::vector{Kind::question, Kind::info}));
    EXPECT_EQ(dialogs.shown[1].message,
              "上次执行的文件夹不存在：" + text_of(folder.path()) + "。未作任何更改，“撤销执行”仍可使用。");
    EXPECT_TRUE(widget<QPushButton>("undo_btn")->isEnabled());
    EXPECT_TRUE(OtherWindow().undo_enabled());

    fs::rename(away, folder.path());
    dialogs.shown.clear();
    click("undo_btn");
    ASSERT_EQ(kinds(), (std::vector{Kind::question, Kind::info}));
    EXPECT_EQ(folder.names(), (Names{"a.jpg", "b.txt", "c"}));
    EXPECT_FALSE(widget<QPushButton>("undo_btn")->isEnabled());
}

// A copying Run's output folder that is not there is the one named.
TEST_F(JournalWindowTest, UndoWithTheOutputFolderMissingNamesThatFolder)
{
    TempFolder output;
    type("output_folder_var", text_of(output.path()));
    run_prefix("2024_");
    const fs::path away = state_home / "unplugged";
    fs::rename(output.path(), away);

    click("undo_btn");

    ASSERT_EQ(kinds(), (std::vector{Kind::question, Kind::info}));
    EXPECT_EQ(dialogs.shown[1].message,
              "上次执行的文件夹不存在：" + text_of(output.path()) + "。未作任何更改，“撤销执行”仍可使用。");
    fs::rename(away, output.path());
}

#ifdef __linux__
// A small tmpfs as the state folder's disk, unmounted when the test ends.
class SmallStateDisk {
public:
    SmallStateDisk(const fs::path& at, const char* size) : _at(at)
    {
        fs::create_directories(at);
        _mounted = ::geteuid() == 0 && ::mount("tmpfs", at.c_str(), "tmpfs", 0, size) == 0;
    }
    ~SmallStateDisk()
    {
        if (_mounted) {
            ::umount2(_at.c_str(), MNT_DETACH);
        }
    }
    [[nodiscard]] bool mounted() const { return _mounted; }

private:
    fs::path _at;
    bool _mounted = false;
};

// The journal cannot be begun on a full disk: the question says, before the
// Run, that Undo Run lasts only as long as this window.
TEST_F(JournalWindowTest, FullStateDiskIsToldBeforeTheRun)
{
    const SmallStateDisk disk(state_home / "small", "size=64k");
    if (!disk.mounted()) {
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    use_state_home(state_home / "small");
    fs::create_directories(state_folder());
    write_bytes(state_home / "small" / "filler", std::string(64 * 1024, 'x'));

    use_mode("mode_prefix");
    type("new_name_var", "2024_");
    click("preview_btn");
    click("apply_btn");

    ASSERT_EQ(kinds(), (std::vector{Kind::question, Kind::info}));
    EXPECT_TRUE(dialogs.shown[0].message.startsWith("无法保存本次执行的记录，“撤销执行”仅在本窗口打开期间可用。\n\n"))
        << dialogs.shown[0].message.toStdString();
    EXPECT_EQ(folder.names(), (Names{"2024_a.jpg", "2024_b.txt", "2024_c"}));
    EXPECT_TRUE(widget<QPushButton>("undo_btn")->isEnabled());
}

// The disk fills during the Run: the Run stops there and its summary says
// why; what it did comes back whole, from this window and from the next.
TEST_F(JournalWindowTest, StateDiskFillingDuringTheRunStopsItAndItAllComesBack)
{
    const SmallStateDisk disk(state_home / "small", "size=128k");
    if (!disk.mounted()) {
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    use_state_home(state_home / "small");
    TempFolder many;
    Names before;
    for (int i = 0; i < 3000; ++i) {
        before.push_back("scan_" + std::to_string(10000 + i) + ".tif");
        many.write(before.back(), "");
    }
    type("folder_var", text_of(many.path()));
    use_mode("mode_prefix");
    type("new_name_var", "p_");
    click("preview_btn");

    click("apply_btn");

    ASSERT_EQ(kinds(), (std::vector{Kind::question, Kind::info}));
    const QString summary = dialogs.shown[1].message;
    EXPECT_TRUE(summary.startsWith("已停止。")) << summary.toStdString();
    EXPECT_TRUE(summary.endsWith("\n\n本次执行的记录无法保存，执行已就此停止。“撤销执行”可撤回已完成的部分。"))
        << summary.toStdString();
    const Names after = many.names();
    const auto renamed =
        std::count_if(after.begin(), after.end(), [](const std::string& name) { return name.starts_with("p_"); });
    EXPECT_GT(renamed, 0);
    EXPECT_LT(renamed, 3000);
    EXPECT_TRUE(widget<QPushButton>("undo_btn")->isEnabled());
    {
        // The next window offers the same Run.
        OtherWindow other;
        EXPECT_TRUE(other.undo_enabled());
    }

    dialogs.shown.clear();
    click("undo_btn");
    ASSERT_EQ(kinds(), (std::vector{Kind::question, Kind::info}));
    EXPECT_EQ(many.names(), before);
}
#endif

}  // namespace
}  // namespace zolvane::testing
