/*
 * Turns a path's last component into a name and back, and splits names into stem and extension.
 * name_bytes reads the component as bytes, name_of decodes those to code points, and join_name
 * encodes a name and joins it to a folder. The two split functions apply one rule, to code points
 * or to bytes, and _build_output_name puts the pieces back together.
 */
#include "planning/name_parts.h"

#include "base/joined_name.h"
#include "base/text.h"

namespace zolvane::planning {

std::string name_bytes(const std::filesystem::path& path)
{
#ifdef _WIN32
    const std::u8string utf8 = path.filename().u8string();
    return std::string(utf8.begin(), utf8.end());
#else
    // Cheaper than filename(), which splits the whole path into components;
    // this runs several times per file of a plan.
    const std::string& native = path.native();
    // With no '/' in the path, rfind returns npos and npos + 1 wraps to 0, so the whole native
    // string is the name.
    return native.substr(native.rfind('/') + 1);
#endif
}

std::u32string name_of(const std::filesystem::path& path) { return base::decode_text(name_bytes(path)); }

std::filesystem::path join_name(const std::filesystem::path& folder, std::u32string_view name)
{
    return base::joined_name(folder, base::encode_text(name));
}

std::pair<std::u32string, std::u32string> split_stem_ext(std::u32string_view name)
{
    const auto dot = name.rfind(U'.');
    // A dot that is first or last starts no extension: ".bashrc" and "notes." stay whole as stems,
    // while "a.tar.gz" splits into "a.tar" and ".gz".
    if (dot != std::u32string_view::npos && dot > 0 && dot + 1 < name.size()) {
        return {std::u32string(name.substr(0, dot)), std::u32string(name.substr(dot))};
    }
    return {std::u32string(name), std::u32string()};
}

std::pair<std::string_view, std::string_view> split_stem_ext_bytes(std::string_view name)
{
    const auto dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0 && dot + 1 < name.size()) {
        return {name.substr(0, dot), name.substr(dot)};
    }
    return {name, {}};
}

std::pair<std::u32string, std::u32string> _split_stem_ext(const std::filesystem::path& path)
{
    return split_stem_ext(name_of(path));
}

std::u32string _build_output_name(std::u32string_view stem, std::u32string_view extension,
                                  std::u32string_view new_format)
{
    std::u32string name;
    // The one extra unit is the dot in front of the new format.
    name.reserve(stem.size() + extension.size() + new_format.size() + 1);
    name.append(stem).append(extension);
    // The extension keeps its own dot, so "photo", ".jpg" and "png" give "photo.jpg.png"; an empty
    // format adds nothing.
    if (!new_format.empty()) name.append(U".").append(new_format);
    return name;
}

}  // namespace zolvane::planning
