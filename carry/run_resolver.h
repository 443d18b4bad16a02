#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace zolvane::carry_detail {

// Resolves the paths of one run into texts that compare as paths do. Folders
// are resolved once and remembered, because a plan holds thousands of files
// in one or two folders and resolving walks every component of the path; a
// run moves files, not folders. How a path is split and resolved is each
// system's own (run_resolver_posix.cpp, run_resolver_windows.cpp).
class RunResolver {
public:
    using Text = std::filesystem::path::string_type;

    // `is_link`: the source's own name is a link, and only then is the name
    // itself resolved.
    Text source(const std::filesystem::path& src, bool is_link, std::error_code& ec)
    {
        return is_link ? _followed(src, ec) : _in_resolved_folder(src, ec);
    }

    // The target normally does not exist yet, so only its folder is resolved.
    // Its own name is deliberately not followed: a link planted there, even
    // one pointing back at the source, is an entry that must make the move fail.
    Text target(const std::filesystem::path& dst, std::error_code& ec) { return _in_resolved_folder(dst, ec); }

private:
    using TextView = std::basic_string_view<std::filesystem::path::value_type>;

    // The path with every link resolved, its own name's included.
    static Text _followed(const std::filesystem::path& path, std::error_code& ec);
    // A folder's text, as the split left it, with every link resolved.
    static Text _folder_followed(const Text& folder, std::error_code& ec);
    // The path's folder resolved and its own name as it is.
    Text _in_resolved_folder(const std::filesystem::path& path, std::error_code& ec);
    // The folder with every link resolved, or null and `ec` set.
    const Text* _resolved(TextView folder, std::error_code& ec);
    // `name` in a resolved folder.
    static Text _joined(const Text& folder, TextView name);

    std::unordered_map<Text, Text> _folders;
    const std::pair<const Text, Text>* _last = nullptr;  // nodes stay where they are
};

// Whether two resolved texts name one entry, as the plan's comparison would
// find them: on Windows whatever their case.
[[nodiscard]] bool same_path(const RunResolver::Text& a, const RunResolver::Text& b);

// The code to report for a failure to read or resolve `path`: on Windows the
// system's own where std::filesystem gave the C library's.
[[nodiscard]] std::error_code system_code(const std::filesystem::path& path, const std::error_code& ec);

}  // namespace zolvane::carry_detail
