#include "carry/run_resolver.h"

namespace zolvane::carry_detail {

namespace fs = std::filesystem;

RunResolver::Text RunResolver::_followed(const fs::path& path, std::error_code& ec)
{
    return fs::canonical(path, ec).native();
}

RunResolver::Text RunResolver::_folder_followed(const Text& folder, std::error_code& ec)
{
    // The root's own text, where the split left nothing before the slash.
    return fs::canonical(folder.empty() ? fs::path("/") : fs::path(folder), ec).native();
}

RunResolver::Text RunResolver::_in_resolved_folder(const fs::path& path, std::error_code& ec)
{
    // An absolute path with a plain last name, as plans hold them, is
    // split as text: a path object per item costs more than the rename.
    const std::string_view text = path.native();
    const std::size_t slash = text.rfind('/');
    const std::string_view name = text.substr(slash + 1);
    if (text.starts_with('/') && !name.empty() && name != "." && name != "..") {
        const Text* folder = _resolved(text.substr(0, slash), ec);
        if (folder == nullptr) {
            return {};
        }
        return _joined(*folder, name);
    }
    const fs::path absolute = fs::absolute(path, ec);
    if (ec) {
        return {};
    }
    const fs::path name_part = absolute.filename();
    if (name_part.empty() || name_part == "." || name_part == "..") {
        return fs::weakly_canonical(absolute, ec).native();
    }
    const Text* folder = _resolved(absolute.parent_path().native(), ec);
    if (folder == nullptr) {
        return {};
    }
    return (fs::path(*folder) / name_part).native();
}

bool same_path(const RunResolver::Text& a, const RunResolver::Text& b) { return a == b; }

std::error_code system_code(const fs::path&, const std::error_code& ec) { return ec; }

}  // namespace zolvane::carry_detail
