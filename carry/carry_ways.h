#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "carry/file_identity.h"

namespace zolvane::carry_detail {

// What a copy in progress answers to between its chunks, and tells before
// it takes its name.
class ChunkWatch {
public:
    virtual ~ChunkWatch() = default;
    // `written`: the bytes of contents written so far. False stops the copy,
    // which then fails with std::errc::operation_canceled and leaves nothing.
    [[nodiscard]] virtual bool go_on(std::uint64_t written) = 0;
    // The copy is about to be made under the hidden `name` beside its
    // target: a journal records it first, so that a leftover after a kill is
    // found and removed. False: the copy is not begun, and fails with
    // std::errc::operation_canceled.
    [[nodiscard]] virtual bool making_temporary(const std::filesystem::path& name)
    {
        (void)name;
        return true;
    }
    // The copy is complete and about to take its final name: a journal
    // records it now, so that after a kill at any moment it knows the file.
    // False: it does not take its name, and the copy fails with
    // std::errc::operation_canceled and leaves nothing.
    [[nodiscard]] virtual bool publishing(const FileIdentity& copy)
    {
        (void)copy;
        return true;
    }
};

// The copy of copy_no_replace, watched between chunks.
[[nodiscard]] std::error_code copy_watched(const std::filesystem::path& src, const std::filesystem::path& dst,
                                           FileIdentity& made, ChunkWatch& watch);

// move_no_replace and copy_no_replace pick their way at run time, by what the
// file system accepts. These entry points force one way, so the fallbacks can
// be exercised on a file system that would never need them.

#if !defined(_WIN32)
enum class MoveWay {
    exclusive_rename,     // renameat2 RENAME_NOREPLACE / renamex_np RENAME_EXCL
    link_then_unlink,     // a new hard link refuses a taken name, then the old name goes
    reserve_then_rename,  // only for file systems without either of the above
};

[[nodiscard]] std::error_code move_no_replace_by(MoveWay way, const std::filesystem::path& src,
                                                 const std::filesystem::path& dst);
#endif

#if !defined(_WIN32) && !defined(__APPLE__)
enum class ContentWay {
    copy_file_range,  // in the kernel; falls back to read_write where refused
    read_write,
};

enum class PublishWay {
    unnamed_file,      // O_TMPFILE, linked under the final name when complete
    hidden_temporary,  // a dot-name beside the target, moved onto the final name
};

[[nodiscard]] std::error_code copy_no_replace_by(ContentWay way, PublishWay publish, const std::filesystem::path& src,
                                                 const std::filesystem::path& dst, FileIdentity* made = nullptr,
                                                 ChunkWatch* watch = nullptr);
#endif

}  // namespace zolvane::carry_detail
