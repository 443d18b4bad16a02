/*
 * Filters file names by semicolon-separated wildcard patterns, compared without regard to case
 * through per-character keys. The constructor splits the text on ';', sends each trimmed piece to
 * the keep or leave list by a leading '!', and turns it into keys, plus a byte string when every
 * key is a single ASCII character. _keeps takes the byte path for ASCII names and otherwise keys
 * the name once, only when first needed, reusing the caller's vector; a name passes when the keep
 * list is empty or one of its patterns matches, and no leave pattern matches. keep_filtered
 * applies this to a listing.
 */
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
        // ASCII a..z become A..Z and everything else below 0x80 stays, so 'b' and 'B' share the
        // key 'B'.
        key.assign(1, c >= U'a' && c <= U'z' ? c - (U'a' - U'A') : c);
    } else {
        key = base::case_key(c);
    }
}

// The overloads let _matches run on key vectors and on ASCII bytes alike.
bool _is_run(const std::u32string& key) { return key == any_run; }
bool _is_one(const std::u32string& key) { return key == any_one; }
bool _is_run(char c) { return c == '*'; }
bool _is_one(char c) { return c == '?'; }
char _ascii_key(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }
bool _same(const std::u32string& key, const std::u32string& name_key) { return key == name_key; }
// The pattern's byte is already upper-cased, so only the name's byte is folded here.
bool _same(char key, char name_byte) { return key == _ascii_key(name_byte); }

// Whether `name` as a whole matches `pattern`, both keys or both ASCII
// bytes. A '*' that fails is retried one character further on from the last
// '*' only, so the work stays within the product of the two lengths.
template <typename Pattern, typename Name>
bool _matches(const Pattern& pattern, const Name& name, std::size_t length)
{
    std::size_t p = 0;
    std::size_t n = 0;
    // star equal to the pattern's size means no '*' has been seen yet.
    std::size_t star = pattern.size();  // none yet
    std::size_t star_at = 0;
    while (n < length) {
        if (p < pattern.size() && _is_run(pattern[p])) {
            star = p++;
            star_at = n;
        } else if (p < pattern.size() && (_is_one(pattern[p]) || _same(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (star != pattern.size()) {
            p = star + 1;
            // Backtrack: the last '*' takes one more character of the name. For "*.JPG" against
            // "a.jpg", '.' fails against 'a', the star takes "a", and the rest matches.
            n = ++star_at;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && _is_run(pattern[p])) ++p;
    // Trailing stars match nothing, so "A*" matches "a".
    return p == pattern.size();
}

bool _all_ascii(std::string_view bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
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
                // A '!' with nothing after it throws bad_filter carrying the piece as written.
                if (piece.empty()) throw PlanError(PlanFailure::bad_filter, base::encode_text(written));
            }
            Pattern pattern;
            std::vector<std::u32string>& keys = pattern.keys;
            keys.reserve(piece.size());
            for (const char32_t c : piece) {
                if (c == U'*') {
                    // A run of stars matches what one does.
                    if (keys.empty() || keys.back() != any_run) keys.push_back(any_run);
                } else if (c == U'?') {
                    keys.push_back(any_one);
                } else {
                    _key_into(c, keys.emplace_back());
                }
            }
            std::string ascii;
            for (const std::u32string& key : keys) {
                // Wildcards are single ASCII keys and stay in; the first key that is not one stops
                // the copy.
                if (key.size() != 1 || key[0] >= 0x80) break;
                ascii.push_back(static_cast<char>(key[0]));
            }
            if (ascii.size() == keys.size()) pattern.ascii = std::move(ascii);
            (leaves ? _leave : _keep).push_back(std::move(pattern));
        }
        // Empty pieces, as in ";;" or a trailing ';', were skipped above and add no pattern.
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
    // The keys are made only when a pattern needs them.
    const bool ascii_name = _all_ascii(name);
    // Only the first `length` keys belong to this name; the vector may hold more, left from a
    // longer name.
    std::size_t length = 0;
    bool keyed = false;
    const auto matches = [&](const Pattern& pattern) {
        if (ascii_name && pattern.ascii) return _matches(*pattern.ascii, name, name.size());
        if (!keyed) {
            std::string_view rest = name;
            while (!rest.empty()) {
                const char32_t c = base::take_code_point(rest);
                // The vector only grows, so its strings are reused from name to name.
                if (length == keys.size()) keys.emplace_back();
                _key_into(c, keys[length++]);
            }
            keyed = true;
        }
        return _matches(pattern.keys, keys, length);
    };
    const auto any_matches = [&](const std::vector<Pattern>& patterns) {
        for (const Pattern& pattern : patterns) {
            if (matches(pattern)) return true;
        }
        return false;
    };
    // An empty keep list keeps every name that no leave pattern takes out.
    if (!_keep.empty() && !any_matches(_keep)) return false;
    return !any_matches(_leave);
}

void keep_filtered(FolderListing& files, const FileFilter& filter)
{
    // When keeps_all() holds, the listing is left as it is.
    if (filter.keeps_all()) return;
    // Kept from name to name, the keys' strings seldom allocate.
    std::vector<std::u32string> keys;
    std::vector<std::size_t> kept;
    kept.reserve(files.size());
    for (std::size_t k = 0; k < files.size(); ++k) {
        if (filter._keeps(files.name(k), keys)) kept.push_back(k);
    }
    // Positions are pushed in rising order, so the kept files stay in listing order.
    files.reorder(kept);
}

}  // namespace zolvane::planning
