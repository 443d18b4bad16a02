#pragma once

#include <filesystem>

namespace zolvane::carry_detail {

// The folder a target is made in: its parent, or the working folder for a
// bare name.
[[nodiscard]] std::filesystem::path folder_of(const std::filesystem::path& target);

// A fresh dot-name of fixed, short length (so it fits wherever the final name
// fits), for a copy that is filled first and given its final name when
// complete. Dot-names are never listed, so a leftover is never planned over.
[[nodiscard]] std::filesystem::path temporary_name();

}  // namespace zolvane::carry_detail
