#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace zolvane::planning {

// The last component of a path: as the system's bytes (UTF-8 on Windows), and
// as code points.
[[nodiscard]] std::string name_bytes(const std::filesystem::path& path);
[[nodiscard]] std::u32string name_of(const std::filesystem::path& path);

// A name as the last component of a path in `folder`.
[[nodiscard]] std::filesystem::path join_name(const std::filesystem::path& folder, std::u32string_view name);

// (stem, extension): the extension starts at the last dot, unless that dot is
// the name's first or last character.
[[nodiscard]] std::pair<std::u32string, std::u32string> _split_stem_ext(const std::filesystem::path& path);
[[nodiscard]] std::pair<std::u32string, std::u32string> split_stem_ext(std::u32string_view name);
// The same split on a name's UTF-8 bytes: a "." byte only ever stands for
// "." itself, so it falls where the split of the code points falls.
[[nodiscard]] std::pair<std::string_view, std::string_view> split_stem_ext_bytes(std::string_view name);

// The original extension stays; a non-empty new format is appended after one dot.
[[nodiscard]] std::u32string _build_output_name(std::u32string_view stem, std::u32string_view extension,
                                                std::u32string_view new_format);

}  // namespace zolvane::planning
