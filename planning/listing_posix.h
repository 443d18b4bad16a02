#pragma once

// What the POSIX listing asks that differs between Linux and macOS:
// listing_linux.cpp and listing_macos.cpp.
namespace zolvane::planning::listing_detail {

// Whether a lookup in the folder open as `fd` finds a name exactly by its
// bytes: ext2/3/4, btrfs and tmpfs, in a folder that neither folds case nor
// is encrypted.
[[nodiscard]] bool folder_compares_bytes(int fd);

}  // namespace zolvane::planning::listing_detail
