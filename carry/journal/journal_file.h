#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "carry/state_folder.h"
#include "base/system_call.h"

namespace zolvane::carry_detail {

// One journal file in the state folder, open for reading and appending, on
// the system's own calls.
class JournalFile {
public:
    using Name = std::filesystem::path::string_type;

    // A new file for its owner alone, never made through a link or over
    // anything already there: std::errc::file_exists when the name is taken.
    [[nodiscard]] std::error_code create(const StateFolder& folder, const Name& name);
    // An existing one; a link in its place is refused
    // (std::errc::too_many_symbolic_link_levels).
    [[nodiscard]] std::error_code open(const StateFolder& folder, const Name& name);

    struct Facts {
        bool regular = false;  // a plain file, not a folder or a device
        bool owned = false;    // by this user
        std::uint64_t size = 0;
    };
    [[nodiscard]] std::error_code facts(Facts& facts) const;

    enum class Lock { shared, exclusive };
    enum class Wait { yes, no };
    // An advisory lock on the whole file, which other windows respect; with
    // Wait::no, std::errc::resource_unavailable_try_again while someone
    // else holds a lock that stands in the way.
    [[nodiscard]] std::error_code lock(Lock kind, Wait wait);
    void unlock() noexcept;

    // At the end of the file, whole or with an error.
    [[nodiscard]] std::error_code append(std::string_view bytes);
    // The file's contents (not its name) on disk.
    [[nodiscard]] std::error_code sync();
    [[nodiscard]] std::error_code truncate(std::uint64_t size);
    // At most `size` bytes from the start.
    [[nodiscard]] std::error_code read(std::uint64_t size, std::string& bytes) const;

    [[nodiscard]] bool is_open() const noexcept { return _file.valid(); }
    [[nodiscard]] const std::filesystem::path& path() const noexcept { return _path; }

private:
    base::OwnedHandle _file;
    std::filesystem::path _path;
};

// The largest sequence a journal's name may carry: a run a second would
// take thirty billion years to reach it, so only a planted name can, and
// one past it still fits in 64 bits.
inline constexpr std::uint64_t largest_journal_sequence = 999'999'999'999'999'999;

// The sequence number a journal's name carries, however many digits it has;
// none for a name that is not a journal's or whose number is beyond
// largest_journal_sequence.
[[nodiscard]] std::optional<std::uint64_t> journal_sequence(const JournalFile::Name& name);

// Journals' names, highest sequence first.
void sort_newest_first(std::vector<JournalFile::Name>& names);

// The names in the state folder that look like journals, newest first.
[[nodiscard]] std::vector<JournalFile::Name> journal_names_newest_first(const StateFolder& folder);

// Removes a journal unless a window holds it; a link there goes too, never
// what it points to.
void remove_journal(const StateFolder& folder, const JournalFile::Name& name);

// Removes the entry `name` in the state folder itself, a link never followed;
// errors are ignored.
void remove_journal_entry(const StateFolder& folder, const JournalFile::Name& name);

// The folder's own entries (a file just made in it) on disk.
[[nodiscard]] std::error_code sync_folder(const StateFolder& folder);

}  // namespace zolvane::carry_detail
