// A run killed at any moment leaves a journal from which everything it did
// can be taken back: a child carries out a plan with its journal and kills
// itself with SIGKILL at a chosen step of it; the journal read back then
// undoes it.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "carry_fixture.h"
#include "journal_forwarder.h"
#include "carry/carry_ways.h"
#include "carry/journal/newest_journal.h"
#include "carry/journal/run_journal.h"
#include "carry/last_run.h"
#include "carry/temporary_name.h"
#include "carry/take_back.h"

namespace zolvane {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using Names = std::vector<std::string>;

constexpr std::size_t plan_size = 5000;

std::string file_name(std::size_t i)
{
    char name[32];
    std::snprintf(name, sizeof name, "f%04zu.txt", i);
    return name;
}

// Where a child running a plan with its journal kills itself: each moment
// the journal's record could be cut, from before the journal exists to after
// the last item.
enum class Moment {
    before_journal,  // the state folder made, the journal not yet begun
    announcing,      // batch `index` about to be announced
    announced,       // batch `index` announced and synced, none of it done
    outcome_due,     // item `index` carried out, its outcome not yet written
    recorded,        // item `index` carried out and its outcome written
    publishing,      // copy `index` complete and recorded, about to take its name
    finishing,       // every item recorded, the end not yet
    finished,        // the end recorded
    never,
};

struct KillPoint {
    Moment moment = Moment::never;
    std::size_t index = 0;
};

[[noreturn]] void kill_self()
{
    ::kill(::getpid(), SIGKILL);
    ::_exit(9);  // never reached: SIGKILL cannot be caught
}

// Hands everything on to a run's journal, and kills the process at `at`.
class KillAt final : public testing::ForwardToJournal {
public:
    KillAt(RunJournal& journal, KillPoint at) : ForwardToJournal(journal), _at(at) {}

    void before_items(std::size_t first, std::span<const std::optional<FileIdentity>> sources) override
    {
        _kill_if(Moment::announcing, first);
        ForwardToJournal::before_items(first, sources);
        _kill_if(Moment::announced, first);
    }
    void before_publish(std::size_t index, const FileIdentity& copy) override
    {
        ForwardToJournal::before_publish(index, copy);
        _kill_if(Moment::publishing, index);
    }
    void after_item(std::size_t index, const ItemResult& result) override
    {
        _kill_if(Moment::outcome_due, index);
        ForwardToJournal::after_item(index, result);
        _kill_if(Moment::recorded, index);
    }
    void finish() override
    {
        _kill_if(Moment::finishing, 0);
        ForwardToJournal::finish();
        _kill_if(Moment::finished, 0);
    }

private:
    void _kill_if(Moment moment, std::size_t index) const
    {
        if (_at.moment == moment && _at.index == index) {
            kill_self();
        }
    }

    KillPoint _at;
};

// Runs `plan` with a journal in a child that kills itself at `at`, and reads
// the newest journal back as a window starting afterwards would.
std::optional<OpenedJournal> killed_run(const fs::path& state_path, const fs::path& folder, const RenamePlan& plan,
                                        KillPoint at, StateFolder& state)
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
        if (at.moment == Moment::before_journal) {
            kill_self();
        }
        const std::unique_ptr<RunJournal> journal = RunJournal::begin(own, folder, plan, ec);
        if (!journal) {
            ::_exit(3);
        }
        KillAt killer(*journal, at);
        (void)carry_out_plan(plan, {.recorder = &killer});
        ::_exit(0);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    if (at.moment == Moment::never) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "not killed where meant: " << status;
    }
    if (state.open(state_path, StateFolder::Missing::leave)) {
        ADD_FAILURE() << "no state folder";
        return std::nullopt;
    }
    return open_newest_journal(state);
}

// A kill at a moment, and how many items the journal read back must count as
// carried out: recorded so, or found at their targets.
struct KillRow {
    const char* label;
    KillPoint at;
    std::size_t done;
};

// The batches of `plan_size` items are [0, 64), [64, 128), [128, 256), and on
// doubling up to [2048, 4096), then [4096, 5000).
const KillRow kills[] = {
    {"before its journal is begun", {Moment::before_journal}, 0},
    {"the first batch about to be announced", {Moment::announcing, 0}, 0},
    {"the first batch announced, nothing carried out", {Moment::announced, 0}, 0},
    {"the first item carried out, its outcome not written", {Moment::outcome_due, 0}, 1},
    {"item 100 carried out and recorded", {Moment::recorded, 100}, 101},
    {"item 3000 carried out, its outcome not written", {Moment::outcome_due, 3000}, 3001},
    {"the batch from 4096 announced, nothing of it done", {Moment::announced, 4096}, 4096},
    {"the last item carried out, its outcome not written", {Moment::outcome_due, plan_size - 1}, plan_size},
    {"every item recorded, the end not yet", {Moment::finishing}, plan_size},
    {"the end recorded", {Moment::finished}, plan_size},
    {"not killed", {Moment::never}, plan_size},
};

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

// The item a kill cut off between carrying it out and writing its outcome:
// the journal names it without an outcome, and its target holds `bytes`.
void expect_cut_off(const RecordedRun& run, const RenamePlan& plan, std::size_t cut, const std::string& bytes)
{
    const auto item = std::find_if(run.done_items.begin(), run.done_items.end(),
                                   [cut](const DoneItem& done) { return done.index == cut; });
    ASSERT_NE(item, run.done_items.end());
    EXPECT_TRUE(item->unconfirmed);
    EXPECT_EQ(testing::read_file(plan[cut].dst), bytes);
}

TEST(KilledRun, EveryRenamedFileGoesBackUnderItsOldName)
{
    for (const KillRow& row : kills) {
        SCOPED_TRACE(row.label);
        TempFolder dir;
        TempFolder home;
        std::vector<std::string> names;
        const RenamePlan plan = prefix_renames(dir, names);
        StateFolder state;

        const std::optional<OpenedJournal> opened = killed_run(home / "state", dir.path(), plan, row.at, state);

        ASSERT_EQ(opened.has_value(), row.at.moment != Moment::before_journal);
        if (opened) {
            EXPECT_EQ(opened->run.total, plan_size);
            EXPECT_EQ(opened->run.done, row.done);
            if (row.at.moment == Moment::outcome_due) {
                expect_cut_off(opened->run, plan, row.at.index, names[row.at.index]);
            }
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
}

TEST(KilledRun, EveryCompleteCopyIsRemovedAndNoSourceTouched)
{
    std::vector<KillRow> rows(std::begin(kills), std::end(kills));
    rows.push_back({"copy 10 complete, about to take its name", {Moment::publishing, 10}, 10});
    rows.push_back({"copy 10 named, its outcome not written", {Moment::outcome_due, 10}, 11});
    for (const KillRow& row : rows) {
        SCOPED_TRACE(row.label);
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

        const std::optional<OpenedJournal> opened = killed_run(home / "state", dir.path(), plan, row.at, state);

        ASSERT_EQ(opened.has_value(), row.at.moment != Moment::before_journal);
        if (opened) {
            EXPECT_EQ(opened->run.done, row.done);
            // The copy took its name, whole, before the kill.
            if (row.at.moment == Moment::outcome_due) {
                expect_cut_off(opened->run, plan, row.at.index, names[row.at.index]);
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
}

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
            KillAt killer(*journal, {Moment::outcome_due, 1});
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
        ASSERT_TRUE(killed_run(home / "state", dir.path(), plan, {Moment::never}, state));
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
