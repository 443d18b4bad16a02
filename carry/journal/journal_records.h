#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "carry/file_identity.h"

namespace zolvane::carry_detail {

// The bytes of a run's journal, version 3 (version 2 is read as well: it
// has no record 9, and an undo of it checks its folders for presence only). Integers are little-endian; a
// "number" is an unsigned LEB128 varint of at most 10 bytes; a "path" is a
// number of bytes and then the path's native text unchanged (on Windows its
// UTF-16 units, low byte first), so names that are not valid text survive.
//
//   file     = magic "ZOLVANE RUN LOG\n" (16 bytes), u32 version (3),
//              u8 bytes per path unit (1, or 2 on Windows), record*
//   record   = u32 body size, body, u32 CRC-32 (IEEE) of the body
//   body     = u8 kind, then by kind:
//     1 plan      i64 seconds, u32 nanoseconds (the run's start, Unix time),
//                 number sequence (as in the file's name), path the run's
//                 folder, u8 1 and path the output folder, or u8 0,
//                 number F, path folder * F (each the run's folder or the
//                 output folder, ending where a name begins), number N,
//                 item * N
//       item      u8 op (1 rename, 2 copy), place source, place target
//       place     number folder (1..F), path name: the folder's text and
//                 the name make the path; a name is never empty, ".",
//                 "..", and holds no separator and no NUL
//     2 ahead     number first, number count, identity? * count: items
//                 [first, first + count) are about to be carried out; a
//                 rename's entry is its source, which keeps that identity
//                 under its new name; a copy's is its original
//     3 publish   number item, identity: a copy about to take its name
//     4 outcomes  number first, number count, outcome * count
//       outcome   u8 (0 done, 1 skipped, 2 failed, 3 not attempted: a stop
//                 came first; + 0x80: identity follows, when the file left
//                 differs from the one recorded ahead or published)
//     5 finished  (nothing): the run ended, every item through or stopped
//                 by the user
//     6 undone    i64 seconds, u32 nanoseconds: the run was taken back
//     7 lost      (nothing): a write failed here, and the run stopped
//                 before its next item, so everything it may have done is
//                 named before this mark and an undo is offered as for a
//                 run cut off; as the file's only record (no plan), a run
//                 went ahead without a journal, and no older run may be
//                 offered as the last one
//     8 back      number count, number item * count: items an undo took
//                 back, found back, or found never carried out, which no
//                 later undo touches; when they cover every item an undo
//                 could take back, the run counts as undone
//     9 folders   number F, folder? * F: each folder of the plan record, in
//                 its order, as the run found it; written in the same write
//                 as the plan, right after it
//       folder?   u8 0 (not read) or 1, u32 file system kind (statfs
//                 f_type; 0 on Windows), identity (of the folder itself)
//    10 temporary number item, path name: the copy of a copy item is about
//                 to be made under this hidden name (".zolvane-", 16
//                 lowercase hex digits, ".part") in the output folder; one
//                 still there after the run is a leftover to remove. Of a
//                 rename item whose name changes only in case (run or
//                 undo): its file is about to step aside under this name in
//                 the run's folder; one still there goes back to the item's
//                 source name
//    11 superseded (nothing): a later run went ahead without a journal of
//                 its own (none could be made), so no undo is offered from
//                 this file or any older one
//   identity? = u8 0 (none) or 1 and identity
//   identity  = u8 details (1 birth time, 2 generation, 4 lasting id,
//               8 change time, 16 fleeting id: a disk whose file numbers
//               do not last), u64 device, u64 volume (the file system's
//               id, 0 for none), u64 file, u64 file high, u64 size,
//               i64 modified seconds, u32 modified nanoseconds,
//               [i64 born seconds, u32 born nanoseconds if detail 1],
//               [u64 generation if detail 2],
//               [i64 changed seconds, u32 changed nanoseconds if detail 8]
//
// A record is written whole by one write; a record cut short or failing its
// checksum ends what is read, and everything before it stands. A file is
// named "run-" and its sequence as decimal digits (16 when written, any
// number when read, leading zeros allowed, at most largest_journal_sequence),
// "-", 8 lowercase hex digits (random) and ".journal"; the highest sequence
// is the newest run.

inline constexpr std::string_view journal_magic = "ZOLVANE RUN LOG\n";
inline constexpr std::uint32_t journal_version = 3;
// The oldest version still read.
inline constexpr std::uint32_t journal_oldest_version = 2;
inline constexpr std::size_t journal_header_size = journal_magic.size() + 4 + 1;
// Far beyond a run over a million files with long names: anything bigger is
// not read at all.
inline constexpr std::uint64_t journal_size_limit = std::uint64_t{256} << 20;

enum class RecordKind : std::uint8_t {
    plan = 1,
    ahead = 2,
    publish = 3,
    outcomes = 4,
    finished = 5,
    undone = 6,
    lost = 7,
    back = 8,
    folders = 9,
    temporary = 10,
    superseded = 11,
};
enum class ItemOp : std::uint8_t { rename = 1, copy = 2 };
enum class RecordedOutcome : std::uint8_t { done = 0, skipped = 1, failed = 2, not_attempted = 3 };
inline constexpr std::uint8_t outcome_has_identity = 0x80;

[[nodiscard]] std::uint32_t crc32(std::string_view bytes) noexcept;

// Appends encoded values to a byte string.
class RecordWriter {
public:
    explicit RecordWriter(std::string& out) : _out(out) {}

    void u8(std::uint8_t value) { _out.push_back(static_cast<char>(value)); }
    void u32(std::uint32_t value);
    void u64(std::uint64_t value);
    void i64(std::int64_t value) { u64(static_cast<std::uint64_t>(value)); }
    void number(std::uint64_t value);
    void bytes(std::string_view value);
    void path(const std::filesystem::path& value) { text(value.native()); }
    // A path's native text, or a part of one.
    void text(std::basic_string_view<std::filesystem::path::value_type> value);
    void identity(const FileIdentity& value);

private:
    std::string& _out;
};

// Starts a record of `kind` at the end of `out`; close_record() gives it its
// size and checksum once its body is complete.
[[nodiscard]] std::size_t open_record(std::string& out, RecordKind kind);
void close_record(std::string& out, std::size_t start);

// Takes values from untrusted bytes: every call checks that they are there,
// and once one fails every later one fails too.
class RecordReader {
public:
    explicit RecordReader(std::string_view bytes) : _rest(bytes) {}

    bool u8(std::uint8_t& value);
    bool u32(std::uint32_t& value);
    bool u64(std::uint64_t& value);
    bool i64(std::int64_t& value);
    bool number(std::uint64_t& value);
    bool bytes(std::string_view& value);
    bool path(std::filesystem::path& value);
    // A path's text, as path() reads it, without making a path of it.
    bool text(std::filesystem::path::string_type& value);
    bool identity(FileIdentity& value);

    [[nodiscard]] bool ok() const noexcept { return _ok; }
    [[nodiscard]] std::size_t left() const noexcept { return _rest.size(); }

private:
    bool _fail()
    {
        _ok = false;
        return false;
    }

    std::string_view _rest;
    bool _ok = true;
};

// The smallest encoded identity, for bounding counts read from a file, and
// the largest, with every detail.
inline constexpr std::size_t smallest_identity_size = 1 + 5 * 8 + 8 + 4;
inline constexpr std::size_t largest_identity_size = smallest_identity_size + 3 * 8 + 2 * 4;

}  // namespace zolvane::carry_detail
