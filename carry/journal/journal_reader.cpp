#include "carry/journal/journal_reader.h"

#include <cstdint>
#include <utility>

#include "carry/journal/journal_records.h"
#include "carry/temporary_name.h"

namespace zolvane {

namespace fs = std::filesystem;
using namespace carry_detail;

namespace {

using PathText = fs::path::string_type;
using Clock = std::chrono::system_clock;

// From 1970 to 2262, the years a clock counting nanoseconds in 64 bits can
// hold: a start outside them is no run's.
constexpr std::int64_t latest_seconds = 9'214'646'400;  // 2262-01-01

bool _time_point(std::int64_t seconds, std::uint32_t nanoseconds, Clock::time_point& at)
{
    if (seconds < 0 || seconds >= latest_seconds || nanoseconds >= 1'000'000'000) {
        return false;
    }
    at = Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(seconds) +
                                                                       std::chrono::nanoseconds(nanoseconds)));
    return true;
}

// A name as the run could have planned it: one component of its folder.
bool _plain_name(const PathText& name)
{
    using Unit = fs::path::value_type;
    if (name.empty() || name == PathText(1, Unit('.')) || name == PathText(2, Unit('.'))) {
        return false;
    }
    for (const Unit unit : name) {
        if (unit == Unit('/') || unit == Unit('\0')) {
            return false;
        }
#ifdef _WIN32
        if (unit == Unit('\\')) {
            return false;
        }
#endif
    }
    return true;
}

// The text a folder has in the plan's folder table: ending where a name begins.
PathText _head(const fs::path& folder) { return (folder / fs::path()).native(); }

// What one item's records said, as the reader gathers them.
struct ItemState {
    enum : std::uint8_t {
        announced = 1,
        ahead_identity = 2,  // a rename's file, told ahead or with its outcome
        published = 4,
        has_outcome = 8,
        has_original = 16,  // a copy's original, told ahead
        back = 32,          // an undo took it back
    };
    std::uint8_t flags = 0;
    RecordedOutcome outcome = RecordedOutcome::failed;
    FileIdentity identity;  // the latest recorded: ahead, published, then outcome
    FileIdentity original;
};

// `ids`: per folder of the record, its id in the plan read back.
bool _read_plan(RecordReader& in, RecordedRun& run, std::vector<bool>& copies, std::vector<std::uint32_t>& ids,
                std::string& why)
{
    why = "its plan is damaged";
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
    std::uint8_t has_output = 0;
    if (!in.i64(seconds) || !in.u32(nanoseconds) || !in.number(run.sequence) || !in.path(run.folder) ||
        !in.u8(has_output) || has_output > 1) {
        return false;
    }
    if (!_time_point(seconds, nanoseconds, run.started)) {
        why = "its start time is out of range";
        return false;
    }
    if (has_output == 1) {
        fs::path output;
        if (!in.path(output)) {
            return false;
        }
        run.output_folder = std::move(output);
    }
    // Every folder is the run's own or its output folder, and every name a
    // plain name in it: a file that says otherwise could send an undo
    // anywhere else on the disk.
    const PathText run_head = _head(run.folder);
    const std::optional<PathText> output_head =
        run.output_folder ? std::optional(_head(*run.output_folder)) : std::nullopt;
    std::uint64_t folder_count = 0;
    // Every entry takes at least one byte, so no count read here can ask for
    // more memory than the file itself holds.
    if (!in.number(folder_count) || folder_count > in.left()) {
        return false;
    }
    ids.clear();
    std::vector<std::uint8_t> kinds;  // per folder: 1 the run's, 2 the output folder, or both
    PathText head;
    for (std::uint64_t i = 0; i < folder_count; ++i) {
        if (!in.text(head)) {
            return false;
        }
        if (head != run_head && head != output_head) {
            why = "it names a folder that is not the run's";
            return false;
        }
        kinds.push_back(static_cast<std::uint8_t>((head == run_head ? 1 : 0) | (head == output_head ? 2 : 0)));
        ids.push_back(run.plan.folder_id(head));
    }
    std::uint64_t count = 0;
    if (!in.number(count) || count > in.left() / 5) {
        return false;
    }
    run.plan.reserve(static_cast<std::size_t>(count), in.left());
    copies.reserve(static_cast<std::size_t>(count));
    // `kind`: which of the run's folders the place lies in.
    const auto place = [&](std::uint32_t& id, PathText& name, std::uint8_t& kind) {
        std::uint64_t folder = 0;
        if (!in.number(folder) || folder > ids.size() || folder == 0 || !in.text(name)) {
            return false;
        }
        if (!_plain_name(name)) {
            why = "it names a file outside the run's folders";
            return false;
        }
        id = ids[static_cast<std::size_t>(folder - 1)];
        kind = kinds[static_cast<std::size_t>(folder - 1)];
        return true;
    };
    PathText src_name;
    PathText dst_name;
    for (std::uint64_t k = 0; k < count; ++k) {
        std::uint8_t op = 0;
        if (!in.u8(op)) {
            return false;
        }
        bool is_copy = false;
        switch (static_cast<ItemOp>(op)) {
        case ItemOp::rename: break;
        case ItemOp::copy: is_copy = true; break;
        default: return false;
        }
        std::uint32_t src_folder = 0;
        std::uint32_t dst_folder = 0;
        std::uint8_t src_kind = 0;
        std::uint8_t dst_kind = 0;
        if (!place(src_folder, src_name, src_kind) || !place(dst_folder, dst_name, dst_kind)) {
            return false;
        }
        // A rename stays in the run's folder; a copy goes from it to the
        // output folder.
        if ((src_kind & 1) == 0 || (dst_kind & (is_copy ? 2 : 1)) == 0) {
            why = "it names a file outside the run's folders";
            return false;
        }
        run.plan.push_names(src_folder, src_name, dst_folder, dst_name, is_copy ? Op::copy : Op::rename);
        copies.push_back(is_copy);
    }
    run.total = run.plan.size();
    return in.left() == 0;
}

bool _read_range(RecordReader& in, std::size_t total, std::uint64_t& first, std::uint64_t& count)
{
    return in.number(first) && in.number(count) && first <= total && count <= total - first;
}

// The folders as the run found them, one per folder of the plan record.
bool _read_folders(RecordReader& in, RecordedRun& run, const std::vector<std::uint32_t>& ids)
{
    std::uint64_t count = 0;
    if (!run.folders.empty() || !in.number(count) || count != ids.size()) {
        return false;
    }
    run.folders.assign(run.plan.folder_count(), FolderIdentity{});
    for (const std::uint32_t id : ids) {
        std::uint8_t present = 0;
        if (!in.u8(present) || present > 1) {
            return false;
        }
        FolderIdentity folder;
        std::uint32_t file_system = 0;
        if (present == 1 && (!in.u32(file_system) || !in.identity(folder.identity))) {
            return false;
        }
        folder.known = present == 1;
        folder.file_system = file_system;
        // Two entries of one folder (the run's folder is its output folder
        // too) must agree, or neither is trusted to name it.
        FolderIdentity& kept = run.folders[id];
        kept = kept.known && !(kept == folder) ? FolderIdentity{} : folder;
    }
    return in.left() == 0;
}

// One record after the plan; false, with `why`, when it makes no sense.
// `copies`: per item, whether it is a copy, whose ahead entry is its original;
// `folder_ids`: per folder of the plan record, its id in the plan.
bool _read_record(RecordKind kind, RecordReader& in, RecordedRun& run, std::vector<ItemState>& states,
                  const std::vector<bool>& copies, const std::vector<std::uint32_t>& folder_ids, std::string& why)
{
    why = "a record is damaged";
    switch (kind) {
    case RecordKind::plan: why = "it holds two plans"; return false;
    case RecordKind::ahead: {
        std::uint64_t first = 0;
        std::uint64_t count = 0;
        if (!_read_range(in, states.size(), first, count)) {
            return false;
        }
        for (std::uint64_t k = first; k < first + count; ++k) {
            ItemState& state = states[static_cast<std::size_t>(k)];
            std::uint8_t present = 0;
            if (!in.u8(present) || present > 1) {
                return false;
            }
            state.flags |= ItemState::announced;
            if (present == 1) {
                const bool is_copy = copies[static_cast<std::size_t>(k)];
                if (!in.identity(is_copy ? state.original : state.identity)) {
                    return false;
                }
                state.flags |= is_copy ? ItemState::has_original : ItemState::ahead_identity;
            }
        }
        return in.left() == 0;
    }
    case RecordKind::publish: {
        std::uint64_t index = 0;
        if (!in.number(index) || index >= states.size() || !copies[static_cast<std::size_t>(index)]) {
            return false;
        }
        ItemState& state = states[static_cast<std::size_t>(index)];
        if (!in.identity(state.identity)) {
            return false;
        }
        state.flags |= ItemState::announced | ItemState::published;
        return in.left() == 0;
    }
    case RecordKind::outcomes: {
        std::uint64_t first = 0;
        std::uint64_t count = 0;
        if (!_read_range(in, states.size(), first, count)) {
            return false;
        }
        for (std::uint64_t k = first; k < first + count; ++k) {
            ItemState& state = states[static_cast<std::size_t>(k)];
            std::uint8_t outcome = 0;
            if (!in.u8(outcome)) {
                return false;
            }
            const std::uint8_t value = outcome & ~outcome_has_identity;
            if (value > static_cast<std::uint8_t>(RecordedOutcome::not_attempted)) {
                return false;
            }
            if ((outcome & outcome_has_identity) != 0) {
                if (!in.identity(state.identity)) {
                    return false;
                }
                state.flags |= copies[static_cast<std::size_t>(k)] ? ItemState::published : ItemState::ahead_identity;
            }
            state.outcome = static_cast<RecordedOutcome>(value);
            state.flags |= ItemState::announced | ItemState::has_outcome;
        }
        return in.left() == 0;
    }
    case RecordKind::finished: run.finished = true; return in.left() == 0;
    case RecordKind::undone: {
        std::int64_t seconds = 0;
        std::uint32_t nanoseconds = 0;
        Clock::time_point at;
        run.undone = true;
        return in.i64(seconds) && in.u32(nanoseconds) && _time_point(seconds, nanoseconds, at) && in.left() == 0;
    }
    case RecordKind::lost: run.lost = true; return in.left() == 0;
    case RecordKind::superseded: run.superseded = true; return in.left() == 0;
    case RecordKind::temporary: {
        std::uint64_t index = 0;
        PathText name;
        if (!in.number(index) || index >= states.size() || !in.text(name)) {
            return false;
        }
        if (!is_temporary_name(name)) {
            why = "it names a temporary that no copy or rename makes";
            return false;
        }
        if (!copies[static_cast<std::size_t>(index)]) {
            // A file that stepped aside in the run's folder, to go back to
            // the name it had.
            run.asides.push_back({run.folder / name, run.plan[static_cast<std::size_t>(index)].src});
            return in.left() == 0;
        }
        // Only a name the copy could have made, in the run's output folder:
        // a leftover is removed by it.
        if (!run.output_folder) {
            why = "it names a temporary that no copy makes";
            return false;
        }
        run.temporaries.push_back(*run.output_folder / name);
        return in.left() == 0;
    }
    case RecordKind::back: {
        std::uint64_t count = 0;
        if (!in.number(count) || count > in.left()) {
            return false;
        }
        for (std::uint64_t i = 0; i < count; ++i) {
            std::uint64_t index = 0;
            if (!in.number(index) || index >= states.size()) {
                return false;
            }
            states[static_cast<std::size_t>(index)].flags |= ItemState::back;
        }
        return in.left() == 0;
    }
    case RecordKind::folders: return _read_folders(in, run, folder_ids);
    }
    why = "it holds a record of an unknown kind";
    return false;
}

}  // namespace

std::optional<RecordedRun> read_journal(std::string_view bytes, std::string& why, std::size_t* intact)
{
    if (bytes.size() < journal_header_size || !bytes.starts_with(journal_magic)) {
        why = "not a run journal";
        return std::nullopt;
    }
    RecordReader header(bytes.substr(journal_magic.size(), journal_header_size - journal_magic.size()));
    std::uint32_t version = 0;
    std::uint8_t unit = 0;
    (void)header.u32(version);
    (void)header.u8(unit);
    if (version < journal_oldest_version || version > journal_version) {
        why = "written in another version of its format (" + std::to_string(version) + ")";
        return std::nullopt;
    }
    if (unit != sizeof(fs::path::value_type)) {
        why = "written on another kind of system";
        return std::nullopt;
    }

    RecordedRun run;
    std::vector<ItemState> states;
    std::vector<bool> copies;
    std::vector<std::uint32_t> folder_ids;
    bool has_plan = false;
    std::string_view rest = bytes.substr(journal_header_size);
    while (rest.size() >= 4) {
        RecordReader frame(rest);
        std::uint32_t size = 0;
        (void)frame.u32(size);
        // A record cut short, or one whose checksum fails: the run (or the
        // machine) stopped while it was being written. What came before stands.
        if (size == 0 || size > rest.size() - 4 || rest.size() - 4 - size < 4) {
            break;
        }
        const std::string_view body = rest.substr(4, size);
        RecordReader check(rest.substr(4 + size, 4));
        std::uint32_t sum = 0;
        (void)check.u32(sum);
        if (crc32(body) != sum) {
            break;
        }
        rest.remove_prefix(std::size_t{8} + size);

        RecordReader in(body.substr(1));
        const auto kind = static_cast<RecordKind>(static_cast<std::uint8_t>(body.front()));
        if (!has_plan) {
            // A journal of no run: one went ahead without its record.
            if ((kind == RecordKind::lost || kind == RecordKind::superseded) && in.left() == 0) {
                run.superseded = true;
                if (intact != nullptr) {
                    *intact = bytes.size() - rest.size();
                }
                return run;
            }
            if (kind != RecordKind::plan) {
                why = "it does not begin with its plan";
                return std::nullopt;
            }
            if (!_read_plan(in, run, copies, folder_ids, why)) {
                return std::nullopt;
            }
            states.resize(run.plan.size());
            has_plan = true;
            continue;
        }
        if (!_read_record(kind, in, run, states, copies, folder_ids, why)) {
            return std::nullopt;
        }
    }
    if (!has_plan) {
        why = "it ends before its plan is complete";
        return std::nullopt;
    }
    if (intact != nullptr) {
        *intact = bytes.size() - rest.size();
    }

    bool any_back = false;
    for (std::size_t k = 0; k < states.size(); ++k) {
        const ItemState& state = states[k];
        any_back = any_back || (state.flags & ItemState::back) != 0;
        const bool is_copy = copies[k];
        const bool has_identity = (state.flags & (is_copy ? ItemState::published : ItemState::ahead_identity)) != 0;
        const FileIdentity original = (state.flags & ItemState::has_original) != 0 ? state.original : FileIdentity{};
        if ((state.flags & ItemState::has_outcome) != 0) {
            if (state.outcome == RecordedOutcome::done) {
                ++run.done;
                if ((state.flags & ItemState::back) == 0) {
                    run.done_items.push_back({k, has_identity ? state.identity : FileIdentity{}, false, original});
                }
            }
            continue;
        }
        // Announced but never reported: judged later by what stands at its
        // target. A copy counts only once it was about to take its name; a
        // rename by its source, which keeps its identity under the new name.
        if ((state.flags & ItemState::announced) != 0 && has_identity && (state.flags & ItemState::back) == 0) {
            run.done_items.push_back({k, state.identity, true, original});
        }
    }
    // An undo that went through every item but was cut off before it could
    // say so.
    if (any_back && run.done_items.empty()) {
        run.undone = true;
    }
    return run;
}

}  // namespace zolvane
