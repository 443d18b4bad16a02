#pragma once

#include <filesystem>

namespace zolvane::planning {

enum class EntryKind { absent, regular_file, folder, other };

// The kind of the entry at `path`, links followed. A failure that means the
// entry is not there (no such entry, a component that is no folder, a loop of
// links) reads as absent; any other failure throws FileSystemError.
[[nodiscard]] EntryKind entry_kind(const std::filesystem::path& path);

// True when the platform marks the entry hidden in its status (a file flag
// or attribute); false where it cannot be read or the platform has none.
[[nodiscard]] bool has_hidden_flag(const std::filesystem::path& path);

}  // namespace zolvane::planning
