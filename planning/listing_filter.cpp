#include "planning/listing_filter.h"

#include <string>

#include "base/text.h"
#include "base/unicode_case.h"
#include "planning/entry_status.h"
#include "planning/name_parts.h"
#include "planning/plan_error.h"

namespace zolvane::planning {

bool _is_hidden_file(const std::filesystem::path& path)
{
    const std::string name = name_bytes(path);
    return (!name.empty() && name.front() == '.') || has_hidden_flag(path);
}

namespace {

const std::u32string any_run = U"*";
const std::u32string any_one = U"?";

// ASCII letters are keyed here without the table, as most names are ASCII.
void _key_into(char32_t c, std::u32string& key)
{
    if (c < 0x80) {
        key.assign(1, c >= U'a' && c <= U'z' ? c - (U'a' - U'A') : c);
    } else {
        key = base::case_key(c);
    }
}

// Whether `name` as a whole matches `pattern`. A '*' that fails is retried
// one character further on from the last '*' only, so the work stays within
// the product of the two lengths.
bool _matches(const std::vector<std::u32string>& pattern, const std::vector<std::u32string>& name, std::size_t length)
{
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = pattern.size();  // none yet
    std::size_t star_at = 0;
    while (n < length) {
        if (p < pattern.size() && pattern[p] == any_run) {
            star = p++;
            star_at = n;
        } else if (p < pattern.size() && (pattern[p] == any_one || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (star != pattern.size()) {
            p = star + 1;
            n = ++star_at;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == any_run) ++p;
    return p == pattern.size();
}

bool _any_matches(const std::vector<std::vector<std::u32string>>& patterns, const std::vector<std::u32string>& name,
                  std::size_t length)
{
    for (const auto& pattern : patterns) {
        if (_matches(pattern, name, length)) return true;
    }
    return false;
}

}  // namespace

FileFilter::FileFilter(std::string_view text)
{
    const std::u32string all = base::decode_text(text);
    std::u32string_view rest = all;
    while (true) {
        const std::size_t end = rest.find(U';');
        const std::u32string_view written = base::trim(rest.substr(0, end));
        if (!written.empty()) {
            std::u32string_view piece = written;
            const bool leaves = piece.front() == U'!';
            if (leaves) {
                piece = base::trim(piece.substr(1));
                if (piece.empty()) throw PlanError(PlanFailure::bad_filter, base::encode_text(written));
            }
            Pattern pattern;
            pattern.reserve(piece.size());
            for (const char32_t c : piece) {
                if (c == U'*') {
                    // A run of stars matches what one does.
                    if (pattern.empty() || pattern.back() != any_run) pattern.push_back(any_run);
                } else if (c == U'?') {
                    pattern.push_back(any_one);
                } else {
                    _key_into(c, pattern.emplace_back());
                }
            }
            (leaves ? _leave : _keep).push_back(std::move(pattern));
        }
        if (end == std::u32string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
}

bool FileFilter::keeps(std::string_view name) const
{
    std::vector<std::u32string> keys;
    return _keeps(name, keys);
}

bool FileFilter::_keeps(std::string_view name, std::vector<std::u32string>& keys) const
{
    std::size_t length = 0;
    while (!name.empty()) {
        const char32_t c = base::take_code_point(name);
        if (length == keys.size()) keys.emplace_back();
        _key_into(c, keys[length++]);
    }
    if (!_keep.empty() && !_any_matches(_keep, keys, length)) return false;
    return !_any_matches(_leave, keys, length);
}

void keep_filtered(FolderListing& files, const FileFilter& filter)
{
    if (filter.keeps_all()) return;
    // Kept from name to name, the keys' strings seldom allocate.
    std::vector<std::u32string> keys;
    std::vector<std::size_t> kept;
    kept.reserve(files.size());
    for (std::size_t k = 0; k < files.size(); ++k) {
        if (filter._keeps(files.name(k), keys)) kept.push_back(k);
    }
    files.reorder(kept);
}

}  // namespace zolvane::planning
