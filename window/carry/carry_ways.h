#pragma once

#include <filesystem>
#include <functional>
#include <system_error>

#include "window/carry/file_identity.h"

namespace zolvane::carry_detail {

// Told the identity of a finished copy just before the copy takes its name,
// so a journal can record it ahead.
using BeforePublish = std::function<void(const FileIdentity&)>;

// copy_no_replace, with `before_publish` (when not null) told ahead.
[[nodiscard]] std::error_code copy_recorded(const std::filesystem::path& src, const std::filesystem::path& dst,
                                            FileIdentity& made, const BeforePublish* before_publish);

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
                                                 const BeforePublish* before_publish = nullptr);
#endif

}  // namespace zolvane::carry_detail
