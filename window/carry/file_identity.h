#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace zolvane {

// Which file an entry is, and the size and modification time it had when
// taken: enough to tell, later, whether a name still holds the very file a
// run made. On Windows `device` is the volume serial number and `file` the
// file index.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::uint64_t size = 0;
    std::int64_t modified_seconds = 0;
    std::int64_t modified_nanoseconds = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The same file, whatever has been written to it since.
[[nodiscard]] inline bool same_file(const FileIdentity& a, const FileIdentity& b) noexcept
{
    return a.device == b.device && a.file == b.file;
}

// The entry at `path` itself, a link not followed.
[[nodiscard]] std::error_code identify(const std::filesystem::path& path, FileIdentity& identity);

#if !defined(_WIN32)
namespace carry_detail {

// What a status read found.
[[nodiscard]] FileIdentity identity_of(const struct stat& st);

// The open file itself, whatever name it has or has not.
[[nodiscard]] std::error_code identify_descriptor(int fd, FileIdentity& identity);

}  // namespace carry_detail
#endif

}  // namespace zolvane
