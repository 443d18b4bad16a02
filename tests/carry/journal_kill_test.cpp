// A run killed at any moment leaves a journal from which everything it did
// can be taken back: a child carries out a plan with its journal and is
// killed with SIGKILL; the journal read back then undoes it.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "carry_fixture.h"
#include "carry/carry_ways.h"
#include "carry/journal/newest_journal.h"
#include "carry/journal/run_journal.h"
#include "carry/last_run.h"
#include "carry/temporary_name.h"
#include "carry/take_back.h"

namespace zolvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempFolder;
using Names = std::vector<std::string>;

constexpr std::size_t plan_size = 5000;

std::string file_name(std::size_t i)
{
    char name[32];
    std::snprintf(name, sizeof name, "f%04zu.txt", i);
    return name;
}

// Runs `plan` with a journal in a child, kills it after `delay` (none: lets
// it finish), and reads the newest journal back as a window starting
// afterwards would.
std::optional<OpenedJournal> killed_run(const fs::path& state_path, const fs::path& folder, const RenamePlan& plan,
                                        std::optional<std::chrono::microseconds> delay, StateFolder& state)
{
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "no fork";
        return std::nullopt;
    }
    if (pid == 0) {
        StateFolder own;
        std::error_code ec;
        if (own.open(state_path, StateFolder::Missing::create)) {
            ::_exit(2);
        }
        const std::unique_ptr<RunJournal> journal = RunJournal::begin(own, folder, plan, ec);
        if (!journal) {
            ::_exit(3);
        }
        (void)carry_out_plan(plan, {.recorder = journal.get()});
        ::_exit(0);
    }
    if (delay) {
        std::this_thread::sleep_for(*delay);
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
    if (state.open(state_path, StateFolder::Missing::leave)) {
        return std::nullopt;  // killed before it made the folder
    }
    return open_newest_journal(state);
}

// From before the journal exists to after the last item: the kills land
// while the plan is written, while a batch is announced and synced, and
// while its items are carried out.
const std::optional<std::chrono::microseconds> delays[] = {0us,  3ms,   15ms,  30ms,  45ms,        60ms,
                                                           90ms, 150ms, 250ms, 400ms, std::nullopt};

std::string label(std::optional<std::chrono::microseconds> delay)
{
    return delay ? "killed after " + std::to_string(delay->count()) + " us" : "not killed";
}

// Writes `plan_size` files into `dir`, each holding its own name, and plans
// each renamed to 'p_' and its name; `names` gets the names, in order.
RenamePlan prefix_renames(const TempFolder& dir, std::vector<std::string>& names)
{
    RenamePlan plan;
    for (std::size_t i = 0; i < plan_size; ++i) {
        names.push_back(file_name(i));
        dir.write(names.back(), names.back());
        plan.push_back({dir / names.back(), dir / ("p_" + names.back()), Op::rename});
    }
    return plan;
}

// Items the journal names without an outcome, found carried out on disk.
std::size_t found_unconfirmed(const RecordedRun& run)
{
    std::size_t found = 0;
    for (const DoneItem& item : run.done_items) {
        found += item.unconfirmed && still_as_run_left(run.plan, item) ? 1 : 0;
    }
    return found;
}

TEST(KilledRun, EveryRenamedFileGoesBackUnderItsOldName)
{
    bool met_unconfirmed = false;
    for (const std::optional<std::chrono::microseconds> delay : delays) {
        SCOPED_TRACE(label(delay));
        TempFolder dir;
        TempFolder home;
        std::vector<std::string> names;
        const RenamePlan plan = prefix_renames(dir, names);
        StateFolder state;

        const std::optional<OpenedJournal> opened = killed_run(home / "state", dir.path(), plan, delay, state);

        if (opened) {
            met_unconfirmed = met_unconfirmed || found_unconfirmed(opened->run) > 0;
            EXPECT_EQ(opened->run.total, plan_size);
            ASSERT_EQ(opened->journal->claim_for_undo(), RunJournal::Claim::claimed);
            const RunReport undo = take_back_run(opened->run.plan, opened->run.done_items);
            EXPECT_TRUE(undo.failures.empty()) << undo.failures.front().description;
            EXPECT_EQ(undo.applied, opened->run.done);
            opened->journal->mark_undone();
        }
        // Nothing lost, nothing replaced, nothing left under a new name.
        ASSERT_EQ(dir.names(), names);
        for (const std::string& name : names) {
            ASSERT_EQ(dir.read(name), name);
        }
    }
    // At least one kill came between carrying items out and recording it.
    EXPECT_TRUE(met_unconfirmed);
}

TEST(KilledRun, EveryCompleteCopyIsRemovedAndNoSourceTouched)
{
    bool met_unconfirmed = false;
    for (const std::optional<std::chrono::microseconds> delay : delays) {
        SCOPED_TRACE(label(delay));
        TempFolder dir;
        TempFolder out;
        TempFolder home;
        RenamePlan plan;
        std::vector<std::string> names;
        std::vector<FileIdentity> sources;
        for (std::size_t i = 0; i < plan_size; ++i) {
            names.push_back(file_name(i));
            dir.write(names.back(), names.back());
            sources.emplace_back();
            ASSERT_FALSE(identify(dir / names.back(), sources.back()));
            plan.push_back({dir / names.back(), out / ("p_" + names.back()), Op::copy});
        }
        StateFolder state;

        const std::optional<OpenedJournal> opened = killed_run(home / "state", dir.path(), plan, delay, state);

        if (opened) {
            for (const DoneItem& item : opened->run.done_items) {
                met_unconfirmed = met_unconfirmed || item.unconfirmed;
            }
            const RunReport undo = take_back_run(opened->run.plan, opened->run.done_items);
            EXPECT_TRUE(undo.failures.empty()) << undo.failures.front().description;
            EXPECT_EQ(undo.applied, opened->run.done);
        }
        // A copy is filled without a name and linked when complete, so every
        // copy found is whole: one named in the moment before its outcome
        // was written holds its original's bytes and goes as well.
        EXPECT_EQ(out.names(), Names{});
        ASSERT_EQ(dir.names(), names);
        for (std::size_t i = 0; i < plan_size; ++i) {
            FileIdentity now;
            ASSERT_FALSE(identify(dir / names[i], now));
            ASSERT_EQ(now, sources[i]) << names[i];
            ASSERT_EQ(dir.read(names[i]), names[i]);
        }
    }
    // A copy's outcome is written as soon as it has its name, so a kill
    // rarely finds one unconfirmed; when it does, the lines above hold.
    // CopyKilledBeforeItsOutcomeIsJudgedByItsBytes makes that moment exact.
    (void)met_unconfirmed;
}

// Hands everything on to a run's journal, and kills the process at the
// moment item `index` has been carried out and its outcome is about to be
// recorded.
class KillBeforeOutcome final : public RunRecorder {
public:
    KillBeforeOutcome(RunJournal& journal, std::size_t index) : _journal(journal), _index(index) {}

    std::size_t batch_end(std::size_t first) const noexcept override { return _journal.batch_end(first); }
    void before_items(std::size_t first, std::span<const std::optional<FileIdentity>> sources) override
    {
        _journal.before_items(first, sources);
    }
    void before_temporary(std::size_t index, const std::filesystem::path& name) override
    {
        _journal.before_temporary(index, name);
    }
    void before_publish(std::size_t index, const FileIdentity& copy) override { _journal.before_publish(index, copy); }
    void after_item(std::size_t index, const ItemResult& result) override
    {
        if (index == _index) {
            ::kill(::getpid(), SIGKILL);
        }
        _journal.after_item(index, result);
    }
    void stopped_at(std::size_t index) override { _journal.stopped_at(index); }
    void finish() override { _journal.finish(); }
    void taken_back(std::size_t index) override { _journal.taken_back(index); }
    void undo_through() override { _journal.undo_through(); }
    bool failed() const noexcept override { return _journal.failed(); }

private:
    RunJournal& _journal;
    std::size_t _index;
};

// A copy that took its name just before a kill has no recorded outcome, and
// taking its name changed its change time after the journal recorded it:
// its bytes decide. Equal to its original's, it goes and counts among what
// came back; edited since (its time put back), it stays and is listed.
TEST(KilledRun, CopyKilledBeforeItsOutcomeIsJudgedByItsBytes)
{
    struct Row {
        const char* label;
        bool edited;
    };
    const Row rows[] = {{"left as the kill left it", false}, {"edited since, its time put back", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        TempFolder dir;
        TempFolder out;
        TempFolder home;
        RenamePlan plan;
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
            dir.write(name, std::string("photo ") + name);
            plan.push_back({dir / name, out / (std::string("trip_") + name), Op::copy});
        }
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            StateFolder own;
            std::error_code ec;
            if (own.open(home / "state", StateFolder::Missing::create)) {
                ::_exit(2);
            }
            const std::unique_ptr<RunJournal> journal = RunJournal::begin(own, dir.path(), plan, ec);
            if (!journal) {
                ::_exit(3);
            }
            KillBeforeOutcome killer(*journal, 1);
            (void)carry_out_plan(plan, {.recorder = &killer});
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        const fs::path copy = out / "trip_b.jpg";
        ASSERT_EQ(testing::read_file(copy), "photo b.jpg");
        if (row.edited) {
            struct stat before {};
            ASSERT_EQ(::stat(copy.c_str(), &before), 0);
            testing::write_file(copy, "PHOTO B.JPG");
            const timespec times[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, copy.c_str(), times, 0), 0);
        }
        StateFolder state;
        ASSERT_FALSE(state.open(home / "state", StateFolder::Missing::leave));
        std::optional<OpenedJournal> opened = open_newest_journal(state);
        ASSERT_TRUE(opened);
        ASSERT_EQ(opened->run.done, 2U);  // what the question offers

        const RunReport undo = take_back_run(opened->run.plan, opened->run.done_items);

        EXPECT_EQ(undo.applied + undo.failures.size(), opened->run.done);
        if (row.edited) {
            EXPECT_EQ(undo.applied, 1U);
            ASSERT_EQ(undo.failures.size(), 1U);
            EXPECT_EQ(undo.failures[0].error, CarryError::changed_since_run);
            EXPECT_EQ(out.names(), Names{"trip_b.jpg"});
            EXPECT_EQ(testing::read_file(copy), "PHOTO B.JPG");
        } else {
            EXPECT_EQ(undo.applied, 2U);
            EXPECT_TRUE(undo.failures.empty());
            EXPECT_EQ(out.names(), Names{});
        }
        EXPECT_EQ(dir.names(), (Names{"a.jpg", "b.jpg", "c.jpg"}));
    }
}

// An undo killed half-way, then undone again in a later window: the second
// takes back only what is left, and lists nothing that is back already, even
// where the first was killed before it could record that.
TEST(KilledUndo, TheNextUndoFinishesItWithoutAFailure)
{
    for (const std::size_t kill_at : {std::size_t{1}, std::size_t{1500}, std::size_t{4095}, std::size_t{4097}}) {
        SCOPED_TRACE("killed before item " + std::to_string(kill_at) + " from the back");
        TempFolder dir;
        TempFolder home;
        std::vector<std::string> names;
        const RenamePlan plan = prefix_renames(dir, names);
        StateFolder state;
        ASSERT_TRUE(killed_run(home / "state", dir.path(), plan, std::nullopt, state));
        state = StateFolder();

        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            StateFolder own;
            if (own.open(home / "state", StateFolder::Missing::leave)) {
                ::_exit(2);
            }
            std::optional<OpenedJournal> opened = open_newest_journal(own);
            if (!opened || opened->journal->claim_for_undo() != RunJournal::Claim::claimed) {
                ::_exit(3);
            }
            std::size_t steps = 0;
            RunControl control;
            control.recorder = opened->journal.get();
            control.step = [&] {
                if (++steps == kill_at) {
                    ::kill(::getpid(), SIGKILL);
                }
            };
            (void)take_back_run(opened->run.plan, opened->run.done_items, control);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;

        ASSERT_FALSE(state.open(home / "state", StateFolder::Missing::leave));
        std::optional<OpenedJournal> opened = open_newest_journal(state);
        ASSERT_TRUE(opened);
        ASSERT_EQ(opened->journal->claim_for_undo(), RunJournal::Claim::claimed);
        const RunReport undo = take_back_run(opened->run.plan, opened->run.done_items);

        EXPECT_TRUE(undo.failures.empty()) << undo.failures.front().description;
        EXPECT_EQ(undo.applied + undo.passed_over, opened->run.done_items.size());
        EXPECT_LE(opened->run.done_items.size(), plan_size - (kill_at / 4096) * 4096);
        ASSERT_EQ(dir.names(), names);
    }
}

// A copy killed half-way where the file system has no unnamed files (the
// hidden way forced, as on exFAT through FUSE): the journal named the
// hidden file before it was made, and the next start removes it when it is
// still a regular file under that name, and nothing else.
TEST(KilledCopy, HiddenTemporaryGoesAtTheNextStart)
{
    struct Row {
        const char* label;
        // What stands under the hidden name when the window starts.
        std::function<void(const fs::path& part, const fs::path& elsewhere)> then;
        bool removed;
        // The output folder's disk is away at the start and back before the
        // next Run, which removes the leftover then.
        bool away_at_start = false;
    };
    const Row rows[] = {
        {"the copy as the kill left it", [](const fs::path&, const fs::path&) {}, true},
        {"its disk away at the start", [](const fs::path&, const fs::path&) {}, true, true},
        {"a link put in its place",
         [](const fs::path& part, const fs::path& elsewhere) {
             fs::remove(part);
             fs::create_symlink(elsewhere, part);
         },
         false},
        {"a folder put in its place",
         [](const fs::path& part, const fs::path&) {
             fs::remove(part);
             fs::create_directory(part);
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        TempFolder dir;
        TempFolder home;
        fs::create_directory(dir / "out");
        dir.write("clip.mp4", std::string(1'000'000, 'c'));
        dir.write("elsewhere.txt", "not the run's");
        const RenamePlan plan = {{dir / "clip.mp4", dir / "out" / "clip.mp4", Op::copy}};
        const fs::path state_path = home / "state";

        const std::string child = testing::run_in_child([&]() -> std::string {
            StateFolder own;
            std::error_code ec;
            if (own.open(state_path, StateFolder::Missing::create)) {
                return "no state folder";
            }
            const std::unique_ptr<RunJournal> journal = RunJournal::begin(own, dir.path(), plan, ec);
            if (!journal) {
                return "no journal";
            }
            const std::optional<FileIdentity> ahead[] = {std::nullopt};
            journal->before_items(0, ahead);
            // What the run's watch tells the journal, and a kill once the
            // hidden file holds its first bytes.
            struct KillInCopy final : carry_detail::ChunkWatch {
                explicit KillInCopy(RunJournal& journal) : journal(journal) {}
                bool making_temporary(const fs::path& name) override
                {
                    journal.before_temporary(0, name);
                    return true;
                }
                bool go_on(std::uint64_t) override
                {
                    ::kill(::getpid(), SIGKILL);
                    return true;
                }
                RunJournal& journal;
            } watch(*journal);
            FileIdentity made;
            (void)carry_detail::copy_no_replace_by(carry_detail::ContentWay::read_write,
                                                   carry_detail::PublishWay::hidden_temporary, plan[0].src, plan[0].dst,
                                                   &made, &watch);
            return "not killed";
        });
        ASSERT_TRUE(child.starts_with("child:")) << child;
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir / "out")) {
            left.push_back(entry.path().filename().string());
        }
        ASSERT_EQ(left.size(), 1U);
        ASSERT_TRUE(carry_detail::is_temporary_name(left[0])) << left[0];
        const fs::path part = dir / "out" / left[0];
        row.then(part, dir / "elsewhere.txt");

        LastRun restarted(state_path);
        if (row.away_at_start) {
            fs::rename(dir / "out", dir / "away");
        }
        (void)restarted.take_up_newest();
        if (row.away_at_start) {
            fs::rename(dir / "away", dir / "out");
            EXPECT_TRUE(testing::entry_exists(part));
            const RenamePlan next = {{dir / "elsewhere.txt", dir / "elsewhere_1.txt", Op::rename}};
            ASSERT_TRUE(restarted.prepare(next));
            restarted.cancel();
        }

        EXPECT_EQ(testing::entry_exists(part), !row.removed);
        EXPECT_EQ(dir.read("elsewhere.txt"), "not the run's");
        EXPECT_EQ(dir.read("clip.mp4"), std::string(1'000'000, 'c'));
    }
}

}  // namespace
}  // namespace zolvane
