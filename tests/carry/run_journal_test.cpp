#include "carry/journal/run_journal.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "carry_fixture.h"
#include "carry/carry_ways.h"
#include "carry/journal/journal_file.h"
#include "carry/journal/journal_reader.h"
#include "carry/journal/journal_records.h"
#include "carry/journal/newest_journal.h"
#include "carry/last_run.h"
#include "carry/take_back.h"

namespace zolvane {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using Names = std::vector<std::string>;

// A state folder of its own inside a temporary folder.
class RunJournalTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(state.open(home / "state", StateFolder::Missing::create)); }

    // Runs `plan` with a journal, as Run does.
    RunReport journaled_run(const RenamePlan& plan)
    {
        std::error_code ec;
        const std::unique_ptr<RunJournal> journal = RunJournal::begin(state, dir.path(), plan, ec);
        EXPECT_FALSE(ec) << ec.message();
        if (!journal) {
            return {};
        }
        return carry_out_plan(plan, {.recorder = journal.get()});
    }

    // Runs `plan` with a journal and a stop asked for at step `stop_at` (the
    // first item is step 1), as Stop does.
    RunReport stopped_run(const RenamePlan& plan, int stop_at)
    {
        std::error_code ec;
        const std::unique_ptr<RunJournal> journal = RunJournal::begin(state, dir.path(), plan, ec);
        EXPECT_TRUE(journal);
        if (!journal) {
            return {};
        }
        std::stop_source stop;
        int steps = 0;
        RunControl control{stop.get_token()};
        control.recorder = journal.get();
        control.step = [&] {
            if (++steps == stop_at) {
                stop.request_stop();
            }
        };
        return carry_out_plan(plan, control);
    }

    // The single journal in the state folder, as bytes.
    std::string only_journal_bytes() const
    {
        const Names names = journal_names();
        EXPECT_EQ(names.size(), 1U);
        return names.empty() ? std::string() : testing::read_file(state.path() / names.front());
    }

    Names journal_names() const
    {
        Names names;
        for (const auto& entry : fs::directory_iterator(state.path())) {
            names.push_back(testing::utf8_name(entry.path()));
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // A plan of `count` renames of 'f00000.txt', ... to 'p_f00000.txt', ...
    RenamePlan renames(std::size_t count) const
    {
        RenamePlan plan;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string name = "f" + std::to_string(100000 + i).substr(1) + ".txt";
            dir.write(name, name);
            plan.push_back({dir / name, dir / ("p_" + name), Op::rename});
        }
        return plan;
    }

    TempFolder home;
    TempFolder dir;
    StateFolder state;
};

// Swaps the entry at `at` for another file without freeing the old one
// first, so the new file cannot reuse its number.
void replace_with_other_file(const fs::path& at, const std::string& contents)
{
    fs::path other = at;
    other += ".other";
    testing::write_file(other, contents);
    fs::rename(other, at);
}

std::vector<DoneItem> confirmed(const std::vector<DoneItem>& items)
{
    std::vector<DoneItem> kept;
    std::copy_if(items.begin(), items.end(), std::back_inserter(kept),
                 [](const DoneItem& d) { return !d.unconfirmed; });
    return kept;
}

// Everything an undo needs comes back from the journal as the run knew it:
// the folder, the time, each item carried out with the file it left, names
// byte for byte.
TEST_F(RunJournalTest, ReadsBackWhatTheRunDid)
{
    dir.write("a.txt", "a\n");
    dir.write("b.txt", "b\n");
    dir.write("same.txt", "s\n");
#ifdef _WIN32
    const std::string odd = "\xe6\x97\x85\xe8\xa1\x8c.txt";  // beyond the ANSI code page
#else
    const std::string odd = "\xff\xfe name.txt";  // not UTF-8
#endif
    dir.write(odd, "odd\n");
    fs::create_directory(dir / "out");
    const RenamePlan plan = {
        {dir / "a.txt", dir / "p_a.txt", Op::rename},       {dir / "same.txt", dir / "same.txt", Op::rename},
        {dir / "gone.txt", dir / "p_gone.txt", Op::rename}, {dir / "b.txt", dir / "out" / "p_b.txt", Op::copy},
        {dir / odd, dir / ("p_" + odd), Op::rename},
    };
    const auto before = std::chrono::system_clock::now();

    const RunReport report = journaled_run(plan);
    const auto after = std::chrono::system_clock::now();

    ASSERT_EQ(report.done.size(), 3U);
    std::optional<OpenedJournal> opened = open_newest_journal(state);
    ASSERT_TRUE(opened);
    const RecordedRun& run = opened->run;
    EXPECT_EQ(run.folder, dir.path());
    EXPECT_GE(run.started, before);
    EXPECT_LE(run.started, after);
    EXPECT_EQ(run.total, 5U);
    EXPECT_EQ(run.done, 3U);
    EXPECT_TRUE(run.finished);
    EXPECT_FALSE(run.undone);
    EXPECT_EQ(run.done_items, report.done);
    // Each folder as the run found it: the same as the run's own report.
    ASSERT_EQ(run.folders.size(), 2U);
    ASSERT_EQ(report.folders.size(), 2U);
    for (std::uint32_t id = 0; id < run.plan.folder_count(); ++id) {
        EXPECT_TRUE(run.folders[id].known) << id;
        const std::uint32_t reported = plan.folder(0) == run.plan.folder(id) ? 0 : 1;
        EXPECT_EQ(run.folders[id], report.folders[reported]) << id;
    }

    const RunReport undo = take_back_run(run.plan, run.done_items, run.folders);
    EXPECT_EQ(undo.applied, 3U);
    Names names{"a.txt", "b.txt", odd, "out", "same.txt"};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(dir.names(), names);
    EXPECT_EQ(dir.read(odd), "odd\n");
}

// A journal cut at any byte (a kill or a power cut while a record was being
// written) reads as the complete records before the cut: never more than
// the run did, never a crash; cut inside its plan, it is refused.
TEST_F(RunJournalTest, TornTailKeepsEveryCompleteRecord)
{
    const RenamePlan plan = renames(150);  // three batches
    const RunReport report = journaled_run(plan);
    ASSERT_EQ(report.done.size(), 150U);
    const std::string bytes = only_journal_bytes();
    std::string why;
    const std::optional<RecordedRun> whole = read_journal(bytes, why);
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->done_items, report.done);

    // What the run did, by plan position: looked up once per item and cut.
    std::vector<const DoneItem*> by_index(plan.size(), nullptr);
    for (const DoneItem& done : report.done) {
        by_index[done.index] = &done;
    }
    std::size_t last_confirmed = 0;
    bool plan_complete = false;
#ifdef _WIN32
    // Under Wine every read of a prefix costs many times more: every
    // seventh cut there, every one elsewhere.
    constexpr std::size_t stride = 7;
#else
    constexpr std::size_t stride = 1;
#endif
    for (std::size_t cut = 0; cut < bytes.size(); cut += stride) {
        SCOPED_TRACE(::testing::Message() << "cut after " << cut << " of " << bytes.size() << " bytes");
        std::size_t intact = 0;
        const std::optional<RecordedRun> run = read_journal(std::string_view(bytes).substr(0, cut), why, &intact);
        if (!run) {
            ASSERT_FALSE(plan_complete) << why;
            continue;
        }
        plan_complete = true;
        EXPECT_LE(intact, cut);
        EXPECT_EQ(run->total, 150U);
        EXPECT_FALSE(run->finished);
        // Every item it names is one the run carried out, with the same file.
        for (const DoneItem& item : run->done_items) {
            ASSERT_LT(item.index, by_index.size());
            const DoneItem* found = by_index[item.index];
            ASSERT_NE(found, nullptr);

            // An unconfirmed rename carries the identity read before the move;
            // on Windows the record proper is taken after it, under the new
            // name, and the move changed its change time.
            if (item.unconfirmed) {
                EXPECT_TRUE(same_file(found->made, item.made));
            } else {
                EXPECT_EQ(found->made, item.made);
            }
        }
        const std::size_t now_confirmed = confirmed(run->done_items).size();
        EXPECT_GE(now_confirmed, last_confirmed);
        last_confirmed = now_confirmed;
    }
    EXPECT_TRUE(plan_complete);
}

// A record whose checksum fails ends the reading there, as a torn one does.
TEST_F(RunJournalTest, RecordFailingItsChecksumEndsTheReading)
{
    const RunReport report = journaled_run(renames(100));
    std::string bytes = only_journal_bytes();
    std::string why;
    std::size_t intact = 0;
    // Outcomes and the end mark are the last two records; spoil the last
    // byte of the outcomes' checksum.
    const std::optional<RecordedRun> whole = read_journal(bytes, why, &intact);
    ASSERT_TRUE(whole && whole->finished);
    const std::size_t end_mark = 4 + 1 + 4;
    const std::size_t outcomes_end = bytes.size() - end_mark;
    bytes[outcomes_end - 1] = static_cast<char>(bytes[outcomes_end - 1] ^ 0x40);

    const std::optional<RecordedRun> run = read_journal(bytes, why, &intact);

    ASSERT_TRUE(run) << why;
    EXPECT_FALSE(run->finished);
    EXPECT_LT(intact, outcomes_end);
    // The second batch's outcomes are gone; its items are judged by identity.
    EXPECT_EQ(confirmed(run->done_items).size(), 64U);
    EXPECT_EQ(run->done_items.size(), 100U);
}

// Checksums as zlib's crc32 gives them, on lengths around the eight bytes
// taken per step, so that both the steps and the bytes left over count.
TEST(JournalRecords, ChecksumIsTheStandardCrc32)
{
    std::string patterned;
    for (int i = 0; i < 1000; ++i) {
        patterned.push_back(static_cast<char>(i * 7 % 251));
    }
    const struct {
        std::string bytes;
        std::uint32_t sum;
    } cases[] = {
        {"", 0},
        {"a", 0xE8B7BE43},
        {"123456789", 0xCBF43926},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339},
        {patterned, 0x04DA8651},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes.size()) + " bytes");
        EXPECT_EQ(carry_detail::crc32(c.bytes), c.sum);
    }
}

// An identity reads back as it was written, whichever details it has, each
// in its place.
TEST(JournalRecords, IdentityReadsBackAsWritten)
{
    using namespace carry_detail;
    FileIdentity full;
    full.device = 0x0102030405060708;
    full.volume = 0x1112131415161718;
    full.file = 0x2122232425262728;
    full.file_high = 0x3132333435363738;
    full.size = 0x4142434445464748;
    full.modified_seconds = -2;
    full.modified_nanoseconds = 999'999'999;
    full.born_seconds = 1'700'000'000;
    full.born_nanoseconds = 5;
    full.changed_seconds = 1'800'000'000;
    full.changed_nanoseconds = 6;
    full.generation = 0x5152535455565758;
    const auto with = [&](std::uint8_t details) {
        FileIdentity identity = full;
        identity.details = details;
        if ((details & FileIdentity::birth_time) == 0) {
            identity.born_seconds = identity.born_nanoseconds = 0;
        }
        if ((details & FileIdentity::change_time) == 0) {
            identity.changed_seconds = identity.changed_nanoseconds = 0;
        }
        if ((details & FileIdentity::generation_number) == 0) {
            identity.generation = 0;
        }
        return identity;
    };
    const struct {
        FileIdentity identity;
        std::size_t size;
    } cases[] = {
        {with(0), smallest_identity_size},
        {with(FileIdentity::birth_time | FileIdentity::change_time), smallest_identity_size + 24},
        {with(FileIdentity::generation_number | FileIdentity::lasting_id), smallest_identity_size + 8},
        {with(FileIdentity::change_time | FileIdentity::fleeting_id), smallest_identity_size + 12},
        {with(FileIdentity::birth_time | FileIdentity::generation_number | FileIdentity::lasting_id |
              FileIdentity::change_time),
         largest_identity_size},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("details " + std::to_string(c.identity.details));
        std::string bytes;
        RecordWriter(bytes).identity(c.identity);
        EXPECT_EQ(bytes.size(), c.size);
        RecordReader reader(bytes);
        FileIdentity read;
        ASSERT_TRUE(reader.identity(read));
        EXPECT_EQ(read, c.identity);
        EXPECT_EQ(reader.left(), 0U);
    }
}

// Hand-made journals that a reader must refuse whole, however their bytes
// are framed: each says why, and none makes it ask for more memory than the
// bytes could describe.
TEST(ReadJournal, RefusesWhatMakesNoSense)
{
    using namespace carry_detail;
    const auto header = [](std::uint32_t version, std::uint8_t unit) {
        std::string out(journal_magic);
        RecordWriter writer(out);
        writer.u32(version);
        writer.u8(unit);
        return out;
    };
    const std::string good_header = header(journal_version, sizeof(fs::path::value_type));
    const auto record = [](RecordKind kind, const std::function<void(RecordWriter&)>& body) {
        std::string out;
        const std::size_t start = open_record(out, kind);
        RecordWriter writer(out);
        body(writer);
        close_record(out, start);
        return out;
    };
    // A plan of one rename in one folder.
    const auto plan = [&](std::uint64_t folders, std::uint64_t items, std::uint64_t folder_number) {
        return record(RecordKind::plan, [=](RecordWriter& w) {
            w.i64(0);
            w.u32(0);
            w.number(1);
            w.path("dir");
            w.u8(0);
            w.number(folders);
            if (folders == 1) {
                w.path(fs::path("dir") / fs::path());
            }
            w.number(items);
            if (items == 1) {
                w.u8(static_cast<std::uint8_t>(ItemOp::rename));
                w.number(folder_number);
                w.path("a");
                w.number(folder_number);
                w.path("b");
            }
        });
    };
    // A plan of one item from `from` to `to`, each a folder and a name, in a
    // run of "dir" whose copies go to "out".
    struct Place {
        const char* folder;
        std::string name;
    };
    const auto one_item = [&](ItemOp op, const Place& from, const Place& to, std::int64_t seconds = 0) {
        return record(RecordKind::plan, [=](RecordWriter& w) {
            w.i64(seconds);
            w.u32(0);
            w.number(1);
            w.path("dir");
            w.u8(1);
            w.path(fs::path("out") / fs::path());
            std::vector<std::string> folders = {from.folder};
            if (std::string(to.folder) != from.folder) {
                folders.push_back(to.folder);
            }
            w.number(folders.size());
            for (const std::string& folder : folders) {
                w.path(fs::path(folder) / fs::path());  // ending where a name begins
            }
            w.number(1);
            w.u8(static_cast<std::uint8_t>(op));
            w.number(1);
            w.path(from.name);
            w.number(folders.size());
            w.path(to.name);
        });
    };
    const auto temporary = [&](std::uint64_t item, const std::string& name) {
        return record(RecordKind::temporary, [=](RecordWriter& w) {
            w.number(item);
            w.path(name);
        });
    };
    const std::string outside = "it names a file outside the run's folders";
    struct Row {
        const char* label;
        std::string bytes;
        std::string why;
    };
    const Row rows[] = {
        {"empty", "", "not a run journal"},
        {"garbage", std::string(100, '\x5a'), "not a run journal"},
        {"magic only", std::string(journal_magic), "not a run journal"},
        {"another version", header(1, sizeof(fs::path::value_type)) + plan(1, 1, 1),
         "written in another version of its format (1)"},
        {"another system's paths", header(journal_version, sizeof(fs::path::value_type) == 1 ? 2 : 1) + plan(1, 1, 1),
         "written on another kind of system"},
        {"no plan", good_header, "it ends before its plan is complete"},
        {"plan cut short", good_header + plan(1, 1, 1).substr(0, 20), "it ends before its plan is complete"},
        {"records before the plan", good_header + record(RecordKind::finished, [](RecordWriter&) {}) + plan(1, 1, 1),
         "it does not begin with its plan"},
        {"folder number out of range", good_header + plan(1, 1, 2), "its plan is damaged"},
        {"a count of folders far beyond its bytes", good_header + plan(std::uint64_t{1} << 60, 0, 1),
         "its plan is damaged"},
        {"a count of items far beyond its bytes", good_header + plan(0, std::uint64_t{1} << 60, 1),
         "its plan is damaged"},
        {"two plans", good_header + plan(1, 1, 1) + plan(1, 1, 1), "it holds two plans"},
        {"items beyond the plan",
         good_header + plan(1, 1, 1) +
             record(RecordKind::ahead,
                    [](RecordWriter& w) {
                        w.number(1);
                        w.number(1);
                        w.u8(0);
                    }),
         "a record is damaged"},
        {"an outcome that does not exist",
         good_header + plan(1, 1, 1) +
             record(RecordKind::outcomes,
                    [](RecordWriter& w) {
                        w.number(0);
                        w.number(1);
                        w.u8(9);
                    }),
         "a record is damaged"},
        {"a later version", header(journal_version + 1, sizeof(fs::path::value_type)) + plan(1, 1, 1),
         "written in another version of its format (" + std::to_string(journal_version + 1) + ")"},
        {"folders that do not match the plan's",
         good_header + plan(1, 1, 1) +
             record(RecordKind::folders,
                    [](RecordWriter& w) {
                        w.number(2);
                        w.u8(0);
                        w.u8(0);
                    }),
         "a record is damaged"},
        {"two folders records",
         good_header + plan(1, 1, 1) +
             record(RecordKind::folders,
                    [](RecordWriter& w) {
                        w.number(1);
                        w.u8(0);
                    }) +
             record(RecordKind::folders,
                    [](RecordWriter& w) {
                        w.number(1);
                        w.u8(0);
                    }),
         "a record is damaged"},
        {"a record of an unknown kind",
         good_header + plan(1, 1, 1) + record(static_cast<RecordKind>(77), [](RecordWriter&) {}),
         "it holds a record of an unknown kind"},
        // Names and folders an undo would act on: nothing outside the run's
        // own folders, whatever the bytes say.
        {"a name that climbs out",
         good_header + one_item(ItemOp::rename, {"dir", "a"}, {"dir", "../outside/secret.txt"}), outside},
        {"a name with a separator", good_header + one_item(ItemOp::rename, {"dir", "sub/a"}, {"dir", "b"}), outside},
        {"a name with a NUL", good_header + one_item(ItemOp::rename, {"dir", std::string("a\0b", 3)}, {"dir", "b"}),
         outside},
        {"an empty name", good_header + one_item(ItemOp::rename, {"dir", ""}, {"dir", "b"}), outside},
        {"a name that is '.'", good_header + one_item(ItemOp::rename, {"dir", "."}, {"dir", "b"}), outside},
        {"a name that is '..'", good_header + one_item(ItemOp::rename, {"dir", "a"}, {"dir", ".."}), outside},
        {"a folder that is not the run's", good_header + one_item(ItemOp::rename, {"dir", "a"}, {"elsewhere", "b"}),
         "it names a folder that is not the run's"},
        {"a rename into the output folder", good_header + one_item(ItemOp::rename, {"dir", "a"}, {"out", "b"}),
         outside},
        {"a copy out of the output folder", good_header + one_item(ItemOp::copy, {"out", "a"}, {"dir", "b"}), outside},
        {"an op that is neither", good_header + one_item(static_cast<ItemOp>(0), {"dir", "a"}, {"dir", "b"}),
         "its plan is damaged"},
        {"the largest start time",
         good_header + one_item(ItemOp::rename, {"dir", "a"}, {"dir", "b"}, std::numeric_limits<std::int64_t>::max()),
         "its start time is out of range"},
        {"a start before 1970", good_header + one_item(ItemOp::rename, {"dir", "a"}, {"dir", "b"}, -1),
         "its start time is out of range"},
        // A copy's temporary is removed by its name: only a name a copy
        // makes, of a copy item.
        {"a temporary that is not a copy's hidden name",
         good_header + one_item(ItemOp::copy, {"dir", "a"}, {"out", "b"}) + temporary(0, "b"),
         "it names a temporary that no copy or rename makes"},
        {"a temporary that climbs out",
         good_header + one_item(ItemOp::copy, {"dir", "a"}, {"out", "b"}) +
             temporary(0, "../.zolvane-0123456789abcdef.part"),
         "it names a temporary that no copy or rename makes"},
        {"a temporary in capitals",
         good_header + one_item(ItemOp::copy, {"dir", "a"}, {"out", "b"}) +
             temporary(0, ".zolvane-0123456789ABCDEF.part"),
         "it names a temporary that no copy or rename makes"},
        {"a rename's temporary that climbs out",
         good_header + one_item(ItemOp::rename, {"dir", "a"}, {"dir", "A"}) +
             temporary(0, "../.zolvane-0123456789abcdef.part"),
         "it names a temporary that no copy or rename makes"},
        {"a temporary of an item beyond the plan",
         good_header + one_item(ItemOp::copy, {"dir", "a"}, {"out", "b"}) +
             temporary(1, ".zolvane-0123456789abcdef.part"),
         "a record is damaged"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::string why;
        EXPECT_FALSE(read_journal(row.bytes, why));
        EXPECT_EQ(why, row.why);
    }
    // The same framing with plain names reads: the rows above fail for what
    // they say, not for how they were made.
    std::string why;
    EXPECT_TRUE(read_journal(good_header + one_item(ItemOp::rename, {"dir", "a"}, {"dir", "b"}), why)) << why;
    EXPECT_TRUE(read_journal(good_header + one_item(ItemOp::copy, {"dir", "a"}, {"out", "b"}), why)) << why;
    const std::optional<RecordedRun> with_temporary =
        read_journal(good_header + one_item(ItemOp::copy, {"dir", "a"}, {"out", "b"}) +
                         temporary(0, ".zolvane-0123456789abcdef.part"),
                     why);
    ASSERT_TRUE(with_temporary) << why;
    EXPECT_EQ(with_temporary->temporaries,
              std::vector<fs::path>{fs::path("out") / fs::path() / ".zolvane-0123456789abcdef.part"});
    // A rename's step aside, in the run's folder, goes back to its source.
    const std::optional<RecordedRun> with_aside =
        read_journal(good_header + one_item(ItemOp::rename, {"dir", "a"}, {"dir", "A"}) +
                         temporary(0, ".zolvane-0123456789abcdef.part"),
                     why);
    ASSERT_TRUE(with_aside) << why;
    ASSERT_EQ(with_aside->asides.size(), 1U);
    EXPECT_EQ(with_aside->asides[0].hidden.filename(), ".zolvane-0123456789abcdef.part");
    EXPECT_EQ(with_aside->asides[0].hidden.parent_path(), with_aside->plan[0].src.parent_path());
    EXPECT_EQ(with_aside->asides[0].name, with_aside->plan[0].src);
    EXPECT_TRUE(with_aside->temporaries.empty());
}

// Bytes changed at random, cut and repeated: the reader takes them all as
// untrusted, and whatever it accepts stays within its plan.
TEST_F(RunJournalTest, ReaderSurvivesDamagedBytes)
{
    dir.write("x.txt", "x\n");
    fs::create_directory(dir / "out");
    RenamePlan plan = renames(70);
    plan.push_back({dir / "x.txt", dir / "out" / "x.txt", Op::copy});
    (void)journaled_run(plan);
    const std::string bytes = only_journal_bytes();
    std::mt19937 random(20261215);
    for (int round = 0; round < 3000; ++round) {
        std::string damaged = bytes;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int c = 0; c < changes; ++c) {
            const std::size_t at = random() % damaged.size();
            switch (random() % 4) {
            case 0: damaged[at] = static_cast<char>(random()); break;
            case 1: damaged.resize(at); break;
            case 2: damaged.insert(at, damaged.substr(at / 2, random() % 64)); break;
            case 3: damaged[at] = static_cast<char>(damaged[at] ^ (1 << (random() % 8))); break;
            }
            if (damaged.empty()) {
                break;
            }
        }
        std::string why;
        const std::optional<RecordedRun> run = read_journal(damaged, why);
        if (run) {
            ASSERT_LE(run->done_items.size(), run->total);
            ASSERT_LE(run->done, run->total);
        } else {
            ASSERT_FALSE(why.empty());
        }
    }
}

// An interrupted run's journal, left by a window that went away mid-run,
// says how far it came; the items of its last batch, announced but not
// reported, are judged at the disk.
TEST_F(RunJournalTest, InterruptedRunTellsHowFarItCame)
{
    const RenamePlan plan = renames(200);
    {
        std::error_code ec;
        const std::unique_ptr<RunJournal> journal = RunJournal::begin(state, dir.path(), plan, ec);
        ASSERT_TRUE(journal);
        // Two batches of 64 through, then the third announced and its first
        // ten carried out, as the run loop does, when the process stops.
        RunReport report;
        std::size_t first = 0;
        for (int batch = 0; batch < 3; ++batch) {
            const std::size_t last = journal->batch_end(first);
            std::vector<std::optional<FileIdentity>> ahead;
            for (std::size_t k = first; k < last; ++k) {
                FileIdentity source;
                ASSERT_FALSE(identify(plan[k].src, source));
                ahead.emplace_back(source);
            }
            journal->before_items(first, ahead);
            const std::size_t stop = batch < 2 ? last : first + 10;
            for (std::size_t k = first; k < stop; ++k) {
                const ItemResult result = carry_out_item(plan[k]);
                journal->after_item(k, result);
            }
            first = last;
        }
    }

    const std::optional<OpenedJournal> opened = open_newest_journal(state);

    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened->run.finished);
    EXPECT_EQ(opened->run.total, 200U);
    EXPECT_EQ(opened->run.done, 138U);
    EXPECT_EQ(confirmed(opened->run.done_items).size(), 128U);
    const RunReport undo = take_back_run(opened->run.plan, opened->run.done_items);
    EXPECT_TRUE(undo.failures.empty());
    EXPECT_EQ(undo.applied, 138U);
    for (std::size_t k = 0; k < plan.size(); ++k) {
        ASSERT_TRUE(testing::entry_exists(plan[k].src)) << k;
    }
}

// While a window runs a plan, its journal is no one else's to offer.
TEST_F(RunJournalTest, JournalOfARunInProgressIsNotOffered)
{
    const RenamePlan plan = renames(3);
    std::error_code ec;
    const std::unique_ptr<RunJournal> journal = RunJournal::begin(state, dir.path(), plan, ec);
    ASSERT_TRUE(journal);
    ::testing::internal::CaptureStderr();

    EXPECT_FALSE(open_newest_journal(state));

    (void)carry_out_plan(plan, {.recorder = journal.get()});
    const std::optional<OpenedJournal> opened = open_newest_journal(state);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->run.finished);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// A Run the user stopped ended as asked: its journal says it finished, and
// holds the items done before the stop.
TEST_F(RunJournalTest, StoppedRunIsNoInterruptedOne)
{
    const RenamePlan plan = renames(10);

    const RunReport report = stopped_run(plan, 5);

    ASSERT_TRUE(report.stopped);
    ASSERT_EQ(report.done.size(), 4U);
    const std::optional<OpenedJournal> opened = open_newest_journal(state);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->run.finished);
    EXPECT_EQ(opened->run.done, 4U);
    EXPECT_EQ(confirmed(opened->run.done_items), report.done);
}

TEST_F(RunJournalTest, KeepsTheNewestTen)
{
    Names made;
    for (int run = 0; run < 12; ++run) {
        std::error_code ec;
        const std::unique_ptr<RunJournal> journal = RunJournal::begin(state, dir.path(), {}, ec);
        ASSERT_TRUE(journal) << ec.message();
        journal->finish();
        made.push_back(testing::utf8_name(journal->path()));
    }
    std::sort(made.begin(), made.end());
    EXPECT_EQ(journal_names(), Names(made.end() - 10, made.end()));
}

// Two windows that read the same journal at start: one undoes the run, the
// other is told it is busy, and then that it is done.
TEST_F(RunJournalTest, OnlyOneWindowUndoesARun)
{
    (void)journaled_run(renames(3));
    std::optional<OpenedJournal> first = open_newest_journal(state);
    std::optional<OpenedJournal> second = open_newest_journal(state);
    ASSERT_TRUE(first && second);

    EXPECT_EQ(first->journal->claim_for_undo(), RunJournal::Claim::claimed);
    EXPECT_EQ(second->journal->claim_for_undo(), RunJournal::Claim::busy);
    EXPECT_FALSE(open_newest_journal(state));  // in use
    first->journal->mark_undone();
    EXPECT_EQ(second->journal->claim_for_undo(), RunJournal::Claim::undone_already);

    const std::optional<OpenedJournal> later = open_newest_journal(state);
    ASSERT_TRUE(later);
    EXPECT_TRUE(later->run.undone);
}

// The mark must be found even where the run was cut short mid-record.
TEST_F(RunJournalTest, UndoMarkAfterATornRecordIsFound)
{
    (void)journaled_run(renames(3));
    const fs::path file = state.path() / journal_names().front();
    std::string bytes = testing::read_file(file);
    testing::write_file(file, bytes + std::string("\x40\x00\x00\x00\x04partial", 12));
    std::optional<OpenedJournal> opened = open_newest_journal(state);
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->journal->claim_for_undo(), RunJournal::Claim::claimed);

    opened->journal->mark_undone();

    const std::optional<OpenedJournal> later = open_newest_journal(state);
    ASSERT_TRUE(later);
    EXPECT_TRUE(later->run.undone);
}

// A copy goes only while it is as the run made it and its original is still
// under its name, the same file, unchanged: else it may be the only one left.
// Both ways an undo learns of a copy: this window's own report, and the
// journal a later window reads.
TEST(UndoOfACopy, KeepsTheCopyUnlessItsOriginalIsThereUnchanged)
{
    enum class Then { nothing, original_deleted, original_replaced, original_edited_time_kept };
    struct Row {
        const char* label;
        Then then;
        std::optional<CarryError> kept;  // none: the copy goes
        const char* why;
    };
    const Row rows[] = {
        {"the original untouched", Then::nothing, std::nullopt, ""},
        {"the original deleted", Then::original_deleted, CarryError::original_gone,
         "original is gone; the copy was kept"},
        {"the original replaced by another file of its name", Then::original_replaced, CarryError::original_gone,
         "original is gone; the copy was kept"},
        {"the original edited in place, its time put back", Then::original_edited_time_kept,
         CarryError::original_changed, "original was changed; the copy was kept"},
    };
    for (const bool from_journal : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.label) + (from_journal ? ", read from the journal" : ", in this window"));
            TempFolder home;
            TempFolder dir;
            StateFolder state;
            ASSERT_FALSE(state.open(home / "state", StateFolder::Missing::create));
            fs::create_directory(dir / "out");
            dir.write("IMG_4031.JPG", "the only photo of the day");
            const RenamePlan plan = {{dir / "IMG_4031.JPG", dir / "out" / "trip_01.JPG", Op::copy}};
            std::error_code ec;
            std::unique_ptr<RunJournal> journal = RunJournal::begin(state, dir.path(), plan, ec);
            ASSERT_TRUE(journal);
            const RunReport run = carry_out_plan(plan, {.recorder = journal.get()});
            ASSERT_EQ(run.applied, 1U);
            journal.reset();

            const fs::path original = dir / "IMG_4031.JPG";
            switch (row.then) {
            case Then::nothing: break;
            case Then::original_deleted: fs::remove(original); break;
            case Then::original_replaced: replace_with_other_file(original, "another photo, same name"); break;
            case Then::original_edited_time_kept: {
                const fs::file_time_type time = fs::last_write_time(original);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                testing::write_file(original, "the only PHOTO of the day");
                fs::last_write_time(original, time);
                break;
            }
            }
            std::vector<DoneItem> done = run.done;
            std::optional<OpenedJournal> opened;
            if (from_journal) {
                opened = open_newest_journal(state);
                ASSERT_TRUE(opened);
                ASSERT_EQ(opened->journal->claim_for_undo(), RunJournal::Claim::claimed);
                done = opened->run.done_items;
            }

            const RunReport undo = take_back_run(plan, done);

            const fs::path copy = dir / "out" / "trip_01.JPG";
            if (!row.kept) {
                EXPECT_EQ(undo.applied, 1U);
                EXPECT_FALSE(testing::entry_exists(copy));
            } else {
                EXPECT_EQ(undo.applied, 0U);
                ASSERT_EQ(undo.failures.size(), 1U);
                EXPECT_EQ(undo.failures[0].error, *row.kept);
                EXPECT_EQ(undo.failures[0].description, row.why);
                EXPECT_EQ(testing::read_file(copy), "the only photo of the day");
            }
        }
    }
}

// A copy edited in place at the same size, its modification time put back
// as tag editors do when asked to keep the file's date: the change time
// still tells, and the copy stays.
TEST_F(RunJournalTest, CopyEditedInPlaceWithItsTimePutBackIsKept)
{
    fs::create_directory(dir / "out");
    dir.write("a.jpg", "photo without tags");
    const RenamePlan plan = {{dir / "a.jpg", dir / "out" / "2024-05-01.jpg", Op::copy}};
    const RunReport run = journaled_run(plan);
    ASSERT_EQ(run.applied, 1U);
    const fs::path copy = dir / "out" / "2024-05-01.jpg";
    const fs::file_time_type time = fs::last_write_time(copy);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    testing::write_file(copy, "photo WITH tags!!!");
    fs::last_write_time(copy, time);

    for (const bool from_journal : {false, true}) {
        SCOPED_TRACE(from_journal ? "read from the journal" : "in this window");
        std::vector<DoneItem> done = run.done;
        if (from_journal) {
            std::optional<OpenedJournal> opened = open_newest_journal(state);
            ASSERT_TRUE(opened);
            done = opened->run.done_items;
        }
        const RunReport undo = take_back_run(plan, done);
        ASSERT_EQ(undo.failures.size(), 1U);
        EXPECT_EQ(undo.failures[0].error, CarryError::changed_since_run);
        EXPECT_EQ(testing::read_file(copy), "photo WITH tags!!!");
    }
}

// A stop closes its batch: an item after the stop point, renamed later by
// hand to the very name the plan had for it, is not the run's to take back.
TEST_F(RunJournalTest, StopClosesItsBatch)
{
    const RenamePlan plan = renames(10);
    const RunReport report = stopped_run(plan, 5);
    ASSERT_EQ(report.applied, 4U);
    fs::rename(plan[4].src, plan[4].dst);  // by hand, after the stop

    std::optional<OpenedJournal> opened = open_newest_journal(state);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->run.done_items.size(), 4U);
    const RunReport undo = take_back_run(opened->run.plan, opened->run.done_items);

    EXPECT_EQ(undo.applied, 4U);
    EXPECT_TRUE(undo.failures.empty());
    EXPECT_TRUE(testing::entry_exists(plan[4].dst));
    EXPECT_FALSE(testing::entry_exists(plan[4].src));
}

// When a folder of the run is not there (a stick not plugged in), an undo
// touches nothing and says which; the run stays offered, and once the folder
// is back the undo brings everything back.
TEST_F(RunJournalTest, UndoWithTheRunsFolderMissingTouchesNothingAndStaysOffered)
{
    const RenamePlan plan = renames(3);
    (void)journaled_run(plan);
    const fs::path away = home / "unplugged";
    fs::rename(dir.path(), away);

    std::optional<OpenedJournal> opened = open_newest_journal(state);
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->journal->claim_for_undo(), RunJournal::Claim::claimed);
    RunControl control;
    control.recorder = opened->journal.get();
    const RunReport missing = take_back_run(opened->run.plan, opened->run.done_items, control);
    opened->journal->release();

    EXPECT_EQ(missing.missing_folder, dir.path());
    EXPECT_EQ(missing.applied + missing.failures.size() + missing.passed_over, 0U);

    fs::rename(away, dir.path());
    opened = open_newest_journal(state);
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened->run.undone);
    ASSERT_EQ(opened->run.done_items.size(), 3U);
    const RunReport undo = take_back_run(opened->run.plan, opened->run.done_items);
    EXPECT_EQ(undo.applied, 3U);
    EXPECT_TRUE(undo.missing_folder.empty());
}

// A folder of the run that is there but is not the one the run met (moved
// away, an empty one made under its name) is as good as missing: nothing is
// touched and the undo names it, in this window and from the journal alike;
// once the run's own folder is back, everything comes back.
TEST_F(RunJournalTest, UndoWithAnotherFolderUnderTheRunsNameTouchesNothing)
{
    const RenamePlan plan = renames(3);
    const RunReport run = journaled_run(plan);
    ASSERT_EQ(run.applied, 3U);
    const fs::path away = home / "moved";
    fs::rename(dir.path(), away);
    fs::create_directory(dir.path());
    testing::write_file(dir / "p_f00000.txt", "f00000.txt");  // even what looks like the run's

    std::optional<OpenedJournal> opened = open_newest_journal(state);
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->run.folders.size(), 1U);
    for (const bool from_journal : {false, true}) {
        SCOPED_TRACE(from_journal ? "read from the journal" : "in this window");
        const RunReport undo = from_journal
                                   ? take_back_run(opened->run.plan, opened->run.done_items, opened->run.folders)
                                   : take_back_run(plan, run.done, run.folders);
        EXPECT_EQ(undo.missing_folder, dir.path());
        EXPECT_EQ(undo.applied + undo.failures.size() + undo.passed_over, 0U);
        EXPECT_EQ(dir.names(), Names{"p_f00000.txt"});
    }

    fs::remove_all(dir.path());
    fs::rename(away, dir.path());
    const RunReport undo = take_back_run(opened->run.plan, opened->run.done_items, opened->run.folders);
    EXPECT_TRUE(undo.missing_folder.empty());
    EXPECT_EQ(undo.applied, 3U);
}

// A journal written before folders were recorded (version 2) is still
// read, and its undo checks its folders for presence only.
TEST_F(RunJournalTest, JournalOfTheVersionBeforeIsReadWithoutFolders)
{
    const RenamePlan plan = renames(2);
    (void)journaled_run(plan);
    std::string bytes = only_journal_bytes();
    // The same journal as the version before wrote it: its version, and no
    // folders record after the plan.
    const std::size_t version_at = carry_detail::journal_magic.size();
    bytes[version_at] = 2;
    std::size_t at = carry_detail::journal_header_size;
    const auto record_size = [&](std::size_t from) {
        carry_detail::RecordReader reader(std::string_view(bytes).substr(from, 4));
        std::uint32_t size = 0;
        (void)reader.u32(size);
        return std::size_t{8} + size;
    };
    at += record_size(at);  // the plan
    ASSERT_EQ(static_cast<carry_detail::RecordKind>(bytes[at + 4]), carry_detail::RecordKind::folders);
    bytes.erase(at, record_size(at));

    std::string why;
    const std::optional<RecordedRun> run = read_journal(bytes, why);
    ASSERT_TRUE(run) << why;
    EXPECT_TRUE(run->folders.empty());
    EXPECT_EQ(run->done_items.size(), 2U);
    const RunReport undo = take_back_run(run->plan, run->done_items, run->folders);
    EXPECT_EQ(undo.applied, 2U);
    EXPECT_EQ(dir.names(), (Names{"f00000.txt", "f00001.txt"}));
}

// An undo that brought nothing back leaves the run offered; one that brought
// back some of it records those, and a later undo leaves them alone.
TEST_F(RunJournalTest, UndoRecordsWhatCameBack)
{
    const RenamePlan plan = renames(6);
    (void)journaled_run(plan);
    std::optional<OpenedJournal> opened = open_newest_journal(state);
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->journal->claim_for_undo(), RunJournal::Claim::claimed);
    std::stop_source stop;
    int steps = 0;
    RunControl control{stop.get_token()};
    control.recorder = opened->journal.get();
    control.step = [&] {
        if (++steps == 3) {
            stop.request_stop();
        }
    };
    const RunReport first = take_back_run(opened->run.plan, opened->run.done_items, control);
    opened->journal->release();
    ASSERT_TRUE(first.stopped);
    ASSERT_EQ(first.applied, 2U);

    opened = open_newest_journal(state);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->run.done_items.size(), 4U);
    const RunReport second = take_back_run(opened->run.plan, opened->run.done_items);
    EXPECT_EQ(second.applied, 4U);
    EXPECT_TRUE(second.failures.empty());
    for (std::size_t k = 0; k < plan.size(); ++k) {
        EXPECT_TRUE(testing::entry_exists(plan[k].src)) << k;
    }
}

// The newest run is the one with the highest number, kept in its name and
// its plan: the clock, which may have been set back between two runs, is
// only what the question shows.
TEST_F(RunJournalTest, NewestIsByNumberNotByClock)
{
    (void)journaled_run(renames(1));
    std::optional<OpenedJournal> earlier = open_newest_journal(state);
    ASSERT_TRUE(earlier);
    const std::uint64_t first = earlier->run.sequence;
    earlier.reset();
    std::error_code ec;
    std::unique_ptr<RunJournal> later = RunJournal::begin(state, dir.path(), renames(2), ec);
    ASSERT_TRUE(later);
    later->finish();
    const fs::path later_path = later->path();
    later.reset();

    const std::optional<OpenedJournal> newest = open_newest_journal(state);
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->run.sequence, first + 1);
    EXPECT_EQ(newest->journal->path(), later_path);
}

#ifndef _WIN32
// Journals beyond 256 MiB together go, counted from the newest, which
// always stays; sparse files stand in for journals of big runs.
TEST_F(RunJournalTest, KeepsNoMoreThanItsBudget)
{
    for (int k = 1; k <= 4; ++k) {
        const fs::path file =
            state.path() / ("run-000000000000000" + std::to_string(k) + "-0000000" + std::to_string(k) + ".journal");
        testing::write_file(file, "");
        fs::resize_file(file, std::uint64_t{100} << 20);
    }
    std::error_code ec;
    const std::unique_ptr<RunJournal> journal = RunJournal::begin(state, dir.path(), renames(1), ec);
    ASSERT_TRUE(journal);

    EXPECT_EQ(journal_names(), (Names{"run-0000000000000003-00000003.journal", "run-0000000000000004-00000004.journal",
                                      testing::utf8_name(journal->path())}));
    EXPECT_EQ(carry_detail::journal_sequence(journal->path().filename().native()), std::uint64_t{5});
}
#endif

// A name in the state folder that no run of this version makes, of any width
// or number: later runs are still listed, the newest of them is offered, and
// numbers never wrap.
TEST_F(RunJournalTest, NoJournalNameHidesTheRunsAfterIt)
{
    struct Row {
        const char* label;
        const char* name;
        // Only where the planted number is the very largest do the later
        // runs share it, and their names' random parts order them.
        bool later_in_order;
    };
    const Row rows[] = {
        {"17 digits", "run-12345678901234567-0000abcd.journal", true},
        {"16 nines", "run-9999999999999999-0000abcd.journal", true},
        {"leading zeros beyond 16 digits", "run-000000000000000000000000000000042-0000abcd.journal", true},
        {"a letter among the digits", "run-12345678x0123456-0000abcd.journal", true},
        {"no digits", "run--0000abcd.journal", true},
        {"beyond 64 bits", "run-99999999999999999999999999-0000abcd.journal", true},
        {"one past the largest number", "run-1000000000000000000-0000abcd.journal", true},
        {"the largest number", "run-999999999999999999-00000000.journal", false},
    };
    int made = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        for (const auto& entry : fs::directory_iterator(state.path())) {
            fs::remove(entry.path());
        }
        testing::write_file(state.path() / row.name, "planted");
        std::vector<fs::path> later;
        for (int run = 0; run < 2; ++run) {
            const std::string name = "n" + std::to_string(++made) + ".txt";
            dir.write(name);
            const RenamePlan plan = {{dir / name, dir / ("done_" + name), Op::rename}};
            std::error_code ec;
            const std::unique_ptr<RunJournal> journal = RunJournal::begin(state, dir.path(), plan, ec);
            ASSERT_TRUE(journal) << ec.message();
            ASSERT_EQ(carry_out_plan(plan, {.recorder = journal.get()}).applied, 1U);
            later.push_back(journal->path());
        }
        const std::vector<carry_detail::JournalFile::Name> listed = carry_detail::journal_names_newest_first(state);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), later[0].filename().native()), 1);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), later[1].filename().native()), 1);

        ::testing::internal::CaptureStderr();
        const std::optional<OpenedJournal> opened = open_newest_journal(state);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        ASSERT_TRUE(opened);
        if (row.later_in_order) {
            EXPECT_EQ(opened->journal->path(), later[1]);
        } else {
            EXPECT_TRUE(opened->journal->path() == later[0] || opened->journal->path() == later[1]);
        }
        EXPECT_EQ(opened->run.done, 1U);
    }
}

// A copy Run writes far more per item than a rename (its original, its
// temporary's name, the copy twice): the journals kept are counted by their
// sizes on disk after each Run, so together they stay within the budget,
// and the newest always stays.
TEST_F(RunJournalTest, BudgetCountsTheJournalsRealSizesAfterEachRun)
{
    constexpr std::size_t copies = 300;
    for (std::size_t i = 0; i < copies; ++i) {
        dir.write("photo_" + std::to_string(1000 + i) + ".jpg", "x");
    }
    const auto copy_run = [&](LastRun& window, int run) {
        const fs::path out = dir / ("out" + std::to_string(run));
        fs::create_directory(out);
        RenamePlan plan;
        for (std::size_t i = 0; i < copies; ++i) {
            const std::string name = "photo_" + std::to_string(1000 + i) + ".jpg";
            plan.push_back({dir / name, out / name, Op::copy});
        }
        ASSERT_TRUE(window.prepare(plan));
        ASSERT_EQ(window.carry_out(plan, {}).applied, copies);
    };
    const auto sizes = [&] {
        std::vector<std::uint64_t> found;
        for (const carry_detail::JournalFile::Name& name : carry_detail::journal_names_newest_first(state)) {
            found.push_back(fs::file_size(state.path() / name));
        }
        return found;
    };
    std::uint64_t one = 0;
    {
        // Let go of before the runs below: on Windows a journal that another
        // window still holds stays listed after its removal until that
        // window lets it go.
        LastRun measure(home / "state");
        copy_run(measure, 0);
        one = sizes().at(0);
    }
    // Two and a half journals' worth: two fit, a third does not.
    const std::uint64_t budget = one * 5 / 2;

    {
        LastRun window(home / "state", budget);
        for (int run = 1; run <= 4; ++run) {
            SCOPED_TRACE(run);
            copy_run(window, run);
            const std::vector<std::uint64_t> kept = sizes();
            std::uint64_t total = 0;
            for (const std::uint64_t size : kept) {
                total += size;
            }
            EXPECT_LE(total, budget);
            EXPECT_EQ(kept.size(), 2U);
        }
    }
    // The newest stays even where it alone is beyond the budget.
    LastRun tight(home / "state", 1);
    copy_run(tight, 5);
    EXPECT_EQ(sizes().size(), 1U);
    EXPECT_TRUE(testing::entry_exists(dir / "out5" / "photo_1299.jpg"));
    (void)tight.take_up_newest();
    EXPECT_EQ(tight.items(), copies);
}

#ifndef _WIN32
// An undo killed after its last item, before it could mark the run undone:
// what it recorded covers every item it could take back, those it found
// never carried out included, so the next start offers nothing.
TEST_F(RunJournalTest, UndoKilledAfterItsLastItemIsNotOfferedAgain)
{
    struct Row {
        const char* label;
        // The run's journal ends with its batch announced, no outcome
        // recorded, and its last file found never renamed.
        bool cut_off;
        std::string applied;
    };
    const Row rows[] = {
        {"a run that went through", false, "5 0"},
        {"a run cut off before its outcomes, one file never renamed", true, "4 1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        for (const fs::path& folder : {dir.path(), state.path()}) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                fs::remove(entry.path());
            }
        }
        const RenamePlan plan = renames(5);
        ASSERT_EQ(journaled_run(plan).applied, 5U);
        if (row.cut_off) {
            // The header, the plan, its folders and the batch's
            // announcement stay.
            const fs::path file = state.path() / journal_names().front();
            const std::string bytes = testing::read_file(file);
            std::size_t end = carry_detail::journal_header_size;
            for (int record = 0; record < 3; ++record) {
                std::uint32_t size = 0;
                carry_detail::RecordReader(std::string_view(bytes).substr(end, 4)).u32(size);
                end += std::size_t{8} + size;
            }
            testing::write_file(file, bytes.substr(0, end));
            fs::rename(plan[4].dst, plan[4].src);
        }

        const std::string child = testing::run_in_child([&]() -> std::string {
            StateFolder own;
            if (own.open(home / "state", StateFolder::Missing::leave)) {
                return "no state folder";
            }
            std::optional<OpenedJournal> opened = open_newest_journal(own);
            if (!opened || opened->journal->claim_for_undo() != RunJournal::Claim::claimed) {
                return "not offered";
            }
            RunControl control;
            control.recorder = opened->journal.get();
            const RunReport undo = take_back_run(opened->run.plan, opened->run.done_items, control);
            // Gone here, as a kill would take it: no mark, no release.
            (void)opened->journal.release();
            return std::to_string(undo.applied) + " " + std::to_string(undo.passed_over);
        });
        ASSERT_EQ(child, row.applied);

        LastRun restarted(home / "state");
        EXPECT_FALSE(restarted.take_up_newest());
        EXPECT_FALSE(restarted.offered());
        const std::optional<OpenedJournal> opened = open_newest_journal(state);
        ASSERT_TRUE(opened);
        EXPECT_TRUE(opened->run.undone);
        for (std::size_t k = 0; k < plan.size(); ++k) {
            EXPECT_TRUE(testing::entry_exists(plan[k].src)) << k;
        }
    }
}

// A Run that went ahead without a journal is the last run: after a restart
// no older one is offered in its place, whether the state folder took no new
// file (its journals still take a mark) or the Run was carried out without
// one begun.
TEST(RunJournalUnprivileged, RunWithoutAJournalLeavesNoOlderRunOffered)
{
    struct Row {
        const char* label;
        bool folder_takes_no_file;
    };
    const Row rows[] = {
        {"a state folder that takes no new file", true},
        {"a Run carried out with no journal begun", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string answer = testing::run_unprivileged([&]() -> std::string {
            std::string base = "/tmp/zolvane-journal-XXXXXX";
            if (::mkdtemp(base.data()) == nullptr) {
                return "no temporary folder";
            }
            const fs::path state = fs::path(base) / "state";
            const fs::path photos = fs::path(base) / "photos";
            fs::create_directory(photos);
            testing::write_file(photos / "a.jpg", "a");
            testing::write_file(photos / "b.jpg", "b");
            std::string result;
            {
                LastRun first(state);
                const RenamePlan older = {{photos / "a.jpg", photos / "older.jpg", Op::rename}};
                result += first.prepare(older) ? "journal " : "no journal ";
                result += std::to_string(first.carry_out(older, {}).applied) + "\n";
            }
            if (row.folder_takes_no_file) {
                ::chmod(state.c_str(), 0500);
            }
            {
                LastRun second(state);
                (void)second.take_up_newest();
                result += second.offered() ? "older offered\n" : "older not offered\n";
                const RenamePlan later = {{photos / "b.jpg", photos / "later.jpg", Op::rename}};
                if (row.folder_takes_no_file) {
                    result += second.prepare(later) ? "journal " : "no journal ";
                }
                result += std::to_string(second.carry_out(later, {}).applied) + "\n";
            }
            LastRun restarted(state);
            (void)restarted.take_up_newest();
            result += restarted.offered() ? "older offered\n" : "nothing offered\n";
            ::chmod(state.c_str(), 0700);
            fs::remove_all(base);
            return result;
        });
        EXPECT_EQ(answer, row.folder_takes_no_file ? "journal 1\nolder offered\nno journal 1\nnothing offered\n"
                                                   : "journal 1\nolder offered\n1\nnothing offered\n");
    }
}
#endif

#ifndef _WIN32
// A journal's name, newer than any a run makes now.
std::string newer_name(int order = 0) { return "run-900000000000000" + std::to_string(order) + "-00000000.journal"; }

// Writes `bytes` as a journal newer than any a run makes now.
fs::path plant_newer(const StateFolder& state, const std::string& bytes, int order = 0)
{
    const fs::path file = state.path() / newer_name(order);
    testing::write_file(file, bytes);
    ::chmod(file.c_str(), 0600);
    return file;
}

// Each kind of bad journal, as the newest: skipped with one line on
// standard error that names it and says why, and the good one before it is
// read instead.
TEST_F(RunJournalTest, BadJournalsAreSkippedWithOneLineEach)
{
    const RunReport report = journaled_run(renames(3));
    const fs::path good = state.path() / journal_names().front();
    const std::string good_bytes = testing::read_file(good);
    struct Row {
        const char* label;
        std::function<fs::path(const StateFolder&)> plant;
        const char* why;
    };
    const Row rows[] = {
        {"garbage", [](const StateFolder& s) { return plant_newer(s, std::string(5000, '\x17')); },
         "not a run journal"},
        {"another version",
         [&](const StateFolder& s) {
             std::string bytes = good_bytes;
             bytes[carry_detail::journal_magic.size()] = 9;
             return plant_newer(s, bytes);
         },
         "written in another version of its format (9)"},
        {"cut short by a power cut inside its plan",
         [&](const StateFolder& s) { return plant_newer(s, good_bytes.substr(0, 40)); },
         "it ends before its plan is complete"},
        {"too large",
         [](const StateFolder& s) {
             const fs::path file = plant_newer(s, "");
             fs::resize_file(file, carry_detail::journal_size_limit + 1);
             return file;
         },
         "too large (268435457 bytes)"},
        {"a link in its place, to a good journal",
         [&](const StateFolder& s) {
             const fs::path file = s.path() / newer_name();
             fs::create_symlink(good, file);
             return file;
         },
         "a link stands in its place"},
        {"a folder in its place",
         [](const StateFolder& s) {
             const fs::path file = s.path() / newer_name();
             fs::create_directory(file);
             return file;
         },
         "it cannot be opened: Is a directory"},
        {"another user's",
         [&](const StateFolder& s) {
             const fs::path file = plant_newer(s, good_bytes);
             if (::geteuid() == 0) {
                 EXPECT_EQ(::chown(file.c_str(), 65534, 65534), 0);
             }
             return file;
         },
         "it belongs to another user"},
        {"a name whose number its plan does not carry",
         [&](const StateFolder& s) { return plant_newer(s, good_bytes); },
         "its name and its plan disagree on its number"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const fs::path bad = row.plant(state);
        if (std::string(row.why) == "it belongs to another user" && ::geteuid() != 0) {
            fs::remove_all(bad);
            continue;
        }
        ::testing::internal::CaptureStderr();

        const std::optional<OpenedJournal> opened = open_newest_journal(state);

        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "zolvane: skipped the run journal " + bad.string() + ": " + row.why + "\n");
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->journal->path(), good);
        EXPECT_EQ(opened->run.done_items, report.done);
        fs::remove_all(bad);
    }
    EXPECT_EQ(testing::read_file(good), good_bytes);
}

// Permission bits do not stop root, so these run as an unprivileged user in
// a child, in a state folder of that user's.
TEST(RunJournalUnprivileged, UnreadableJournalIsSkippedAndAnUnwritableFolderRefusesANewOne)
{
    const std::string answer = testing::run_unprivileged([]() -> std::string {
        std::string base = "/tmp/zolvane-journal-XXXXXX";
        if (::mkdtemp(base.data()) == nullptr) {
            return "no temporary folder";
        }
        std::string result;
        StateFolder state;
        if (state.open(fs::path(base) / "state", StateFolder::Missing::create)) {
            return "cannot open the state folder";
        }
        std::error_code ec;
        std::unique_ptr<RunJournal> journal = RunJournal::begin(state, base, {}, ec);
        if (!journal) {
            return "no journal: " + ec.message();
        }
        journal->finish();
        const fs::path older = journal->path();
        journal.reset();
        const fs::path newer = fs::path(base) / "state" / "run-9000000000000000-00000000.journal";
        ::close(::open(newer.c_str(), O_CREAT | O_WRONLY, 0000));

        ::testing::internal::CaptureStderr();
        const std::optional<OpenedJournal> opened = open_newest_journal(state);
        std::string line = ::testing::internal::GetCapturedStderr();
        if (const std::size_t at = line.find(base); at != std::string::npos) {
            line.replace(at, base.size(), "<base>");
        }
        result += line;
        result += opened && opened->journal->path() == older ? "older read\n" : "older not read\n";

        ::chmod(state.path().c_str(), 0500);
        result += state.writable() ? "writable\n" : "not writable\n";
        journal = RunJournal::begin(state, base, {}, ec);
        result += journal ? "made one\n" : "refused: " + ec.message() + "\n";
        ::chmod(state.path().c_str(), 0700);
        fs::remove_all(base);
        return result;
    });

    EXPECT_EQ(answer,
              "zolvane: skipped the run journal <base>/state/run-9000000000000000-00000000.journal: it cannot be "
              "opened: Permission denied\n"
              "older read\nnot writable\nrefused: Permission denied\n");
}

// The folder is the user's alone, and journals are made only where they are
// new: never through a link, never over what is there.
TEST(StateFolder, IsMadeForTheUserAloneAndRefusesWhatIsNotItsOwn)
{
    TempFolder home;
    StateFolder state;
    ASSERT_FALSE(state.open(home / "a" / "b" / "state", StateFolder::Missing::create));
    struct stat st {};
    ASSERT_EQ(::stat((home / "a" / "b" / "state").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700U);
    ASSERT_EQ(::stat((home / "a").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700U);

    std::error_code ec;
    const std::unique_ptr<RunJournal> journal = RunJournal::begin(state, home.path(), {}, ec);
    ASSERT_TRUE(journal);
    ASSERT_EQ(::stat(journal->path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600U);

    // An existing folder of the user's that others could enter is closed to them.
    fs::create_directory(home / "open");
    ASSERT_EQ(::chmod((home / "open").c_str(), 0755), 0);
    ASSERT_FALSE(state.open(home / "open", StateFolder::Missing::create));
    ASSERT_EQ(::stat((home / "open").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700U);

    struct Row {
        const char* label;
        std::function<void(const fs::path&)> plant;
        std::errc error;
    };
    const Row rows[] = {
        {"a link to a folder", [&](const fs::path& at) { fs::create_directory_symlink(home / "open", at); },
         std::errc::too_many_symbolic_link_levels},
        {"a file", [](const fs::path& at) { testing::write_file(at, "x"); }, std::errc::not_a_directory},
        {"another user's folder",
         [](const fs::path& at) {
             fs::create_directory(at);
             ASSERT_EQ(::chown(at.c_str(), 65534, 65534), 0);
         },
         std::errc::operation_not_permitted},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        if (row.error == std::errc::operation_not_permitted && ::geteuid() != 0) {
            continue;
        }
        const fs::path at = home / (std::string("planted-") + row.label);
        row.plant(at);
        EXPECT_EQ(state.open(at, StateFolder::Missing::create), row.error);
        EXPECT_FALSE(state.is_open());
    }
    ASSERT_EQ(::stat((home / "open").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700U);

    // A journal's name taken by a link: refused, the link's target untouched.
    ASSERT_FALSE(state.open(home / "a" / "b" / "state", StateFolder::Missing::create));
    testing::write_file(home / "target", "mine");
    fs::create_symlink(home / "target", home / "a" / "b" / "state" / "run-x.journal");
    carry_detail::JournalFile file;
    EXPECT_EQ(file.create(state, "run-x.journal"), std::errc::file_exists);
    EXPECT_EQ(testing::read_file(home / "target"), "mine");
}

class EnvironmentGuard {
public:
    explicit EnvironmentGuard(const char* name) : _name(name)
    {
        if (const char* value = std::getenv(name)) {
            _old = value;
        }
    }
    ~EnvironmentGuard()
    {
        if (_old) {
            ::setenv(_name, _old->c_str(), 1);
        } else {
            ::unsetenv(_name);
        }
    }
    void set(const char* value) const
    {
        if (value != nullptr) {
            ::setenv(_name, value, 1);
        } else {
            ::unsetenv(_name);
        }
    }

private:
    const char* _name;
    std::optional<std::string> _old;
};

TEST(StateFolder, FollowsTheUsersStateHome)
{
    const EnvironmentGuard state_home("XDG_STATE_HOME");
    const EnvironmentGuard home("HOME");
    struct Row {
        const char* state_home;
        const char* home;
        const char* folder;
    };
    const Row rows[] = {
        {"/srv/state", "/home/u", "/srv/state/zolvane"},
        {nullptr, "/home/u", "/home/u/.local/state/zolvane"},
        {"", "/home/u", "/home/u/.local/state/zolvane"},
        {"relative/state", "/home/u", "/home/u/.local/state/zolvane"},  // to be ignored, says XDG
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state_home != nullptr ? row.state_home : "(unset)");
        state_home.set(row.state_home);
        home.set(row.home);
        EXPECT_EQ(default_state_folder(), fs::path(row.folder));
    }
}
#endif

}  // namespace
}  // namespace zolvane
