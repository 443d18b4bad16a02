#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace zolvane {

// Which file an entry is, and the size and modification time it had when
// taken: enough to tell, later, whether a name still holds the very file a
// run made. File systems hand a freed inode number to the next file made,
// often at once, so device and number alone are not enough: where the system
// gives them, the birth time and the inode generation tell a newcomer apart.
// On Windows `device` is the volume serial number, `file` and `file_high`
// the 128-bit file id (or the 64-bit file index where the volume has no
// other), and the birth time is the creation time.
struct FileIdentity {
    // Which of the optional details below were taken.
    enum Detail : std::uint8_t {
        birth_time = 1,
        generation_number = 2,
        lasting_id = 4,  // Windows: the volume never gives a file's id to another
    };

    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::uint64_t file_high = 0;
    std::uint64_t size = 0;
    std::int64_t modified_seconds = 0;
    std::int64_t modified_nanoseconds = 0;
    std::int64_t born_seconds = 0;
    std::int64_t born_nanoseconds = 0;
    std::uint64_t generation = 0;
    std::uint8_t details = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Nothing known of both tells them apart: same device and number, and the
// same birth time and generation wherever both have one. Contents, size and
// times may have changed since.
[[nodiscard]] bool same_file(const FileIdentity& a, const FileIdentity& b) noexcept;

// The same file, proven by a detail that a newcomer under a reused number
// would not share; without one, same_file cannot tell such a newcomer apart.
[[nodiscard]] bool surely_same_file(const FileIdentity& a, const FileIdentity& b) noexcept;

// The same file with the same size and modification time.
[[nodiscard]] bool unchanged_file(const FileIdentity& a, const FileIdentity& b) noexcept;

// The entry at `path` itself, a link not followed, with every detail the
// system gives.
[[nodiscard]] std::error_code identify(const std::filesystem::path& path, FileIdentity& identity);

#if !defined(_WIN32)
namespace carry_detail {

// What a status read found, and whether it is a symbolic link.
struct EntryStatus {
    FileIdentity identity;
    bool is_link = false;
    bool is_regular = false;
};

// One status read of the entry at `path`, as cheap as a plain lstat where
// the file system reports a birth time; the generation is taken only where it
// does not, since that needs the file opened.
[[nodiscard]] std::error_code status_of(const char* path, EntryStatus& status);

// The open file itself, whatever name it has or has not, with every detail.
[[nodiscard]] std::error_code identify_descriptor(int fd, FileIdentity& identity);

}  // namespace carry_detail
#endif

}  // namespace zolvane
