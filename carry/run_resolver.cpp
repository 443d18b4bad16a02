/*
 * Remembers each folder's resolved text by its raw text and joins a file's own name onto it; the
 * resolving itself comes from each system's file.
 */
#include "carry/run_resolver.h"

namespace zolvane::carry_detail {

const RunResolver::Text* RunResolver::_resolved(TextView folder, std::error_code& ec)
{
    // Items mostly share one folder, so the last hit is checked before hashing.
    if (_last != nullptr && _last->first == folder) {
        return &_last->second;
    }
    Text key(folder);
    auto found = _folders.find(key);
    if (found == _folders.end()) {
        Text resolved = _folder_followed(key, ec);
        // A failure is not remembered, so the next path in that folder tries again.
        if (ec) {
            return nullptr;
        }
        found = _folders.emplace(std::move(key), std::move(resolved)).first;
    }
    _last = &*found;
    return &found->second;
}

RunResolver::Text RunResolver::_joined(const Text& folder, TextView name)
{
    constexpr auto separator = std::filesystem::path::preferred_separator;
    Text joined = folder;
    // A root such as "/" already ends in the separator, so joining "a" gives "/a", not "//a".
    if (!joined.ends_with(separator)) {
        joined += separator;
    }
    joined += name;
    return joined;
}

}  // namespace zolvane::carry_detail
