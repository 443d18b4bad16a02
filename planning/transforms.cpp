/*
 * Rename-planning text transforms on UTF-32: exact and case-insensitive replacement share one
 * left-to-right scanner that differs only in its match test, scoped replacement cuts a stem into
 * three parts and replaces only in the middle one, and comma lists are split, trimmed and cleaned,
 * with format pieces also losing their leading dots.
 */
#include "planning/transforms.h"

#include <algorithm>

#include "base/text.h"
#include "base/unicode_case.h"

namespace zolvane::planning {
namespace {

template <typename Matches>
std::u32string replace_with(std::u32string_view text, std::u32string_view old_text, std::u32string_view new_text,
                            Matches matches_at)
{
    // Returning here is needed: an empty old_text would match at every index without advancing i.
    if (old_text.empty()) return std::u32string(text);
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // The length check comes first so matches_at never reads past the end; with text 'aaa',
        // old 'aa' and new 'b' the result is 'ba'.
        if (text.size() - i >= old_text.size() && matches_at(i)) {
            out.append(new_text);
            i += old_text.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

// Removes every leading dot, so '.jpg' and '..jpg' both give 'jpg'; a piece of dots alone becomes
// empty and is dropped.
std::u32string_view strip_leading_dots(std::u32string_view text) noexcept
{
    while (!text.empty() && text.front() == U'.') text.remove_prefix(1);
    return text;
}

// Splits at ASCII commas, trims each piece, lets `clean` finish it and drops
// the pieces that end up empty.
template <typename Clean>
std::vector<std::u32string> split_pieces(std::u32string_view raw, Clean clean)
{
    std::vector<std::u32string> pieces;
    std::size_t start = 0;
    while (true) {
        const auto comma = raw.find(U',', start);
        const auto end = comma == std::u32string_view::npos ? raw.size() : comma;
        const auto piece = clean(base::trim(raw.substr(start, end - start)));
        if (!piece.empty()) pieces.emplace_back(piece);
        if (comma == std::u32string_view::npos) break;
        start = comma + 1;
    }
    return pieces;
}

template <typename Clean>
std::optional<std::vector<std::u32string>> parse_list(std::u32string_view raw, Clean clean)
{
    if (raw.find(U',') == std::u32string_view::npos) return std::nullopt;
    auto pieces = split_pieces(raw, clean);
    // Pieces that collapse to one or none, as in 'a,' or ',,', do not make a list.
    if (pieces.size() <= 1) return std::nullopt;
    return pieces;
}

template <typename Clean>
std::u32string normalize_single(std::u32string_view raw, Clean clean)
{
    // A piece is returned only when exactly one survives; with none or several, the whole text is
    // trimmed and cleaned, commas kept.
    if (raw.find(U',') != std::u32string_view::npos) {
        auto pieces = split_pieces(raw, clean);
        if (pieces.size() == 1) return std::move(pieces.front());
    }
    return std::u32string(clean(base::trim(raw)));
}

std::u32string_view as_is(std::u32string_view text) noexcept { return text; }

}  // namespace

std::u32string replace_exact(std::u32string_view text, std::u32string_view old_text, std::u32string_view new_text)
{
    return replace_with(text, old_text, new_text,
                        [&](std::size_t i) { return text.compare(i, old_text.size(), old_text) == 0; });
}

std::u32string _apply_case_insensitive_replace(std::u32string_view text, std::u32string_view old_text,
                                               std::u32string_view new_text)
{
    if (old_text.empty()) return std::u32string(text);
    std::vector<std::u32string> old_keys;
    old_keys.reserve(old_text.size());
    // Keys are built once per character, so each match compares one stored key per character of
    // old_text, and a match always spans old_text.size() characters.
    for (char32_t c : old_text) old_keys.push_back(base::case_key(c));
    std::vector<std::u32string> text_keys;
    text_keys.reserve(text.size());
    for (char32_t c : text) text_keys.push_back(base::case_key(c));

    return replace_with(text, old_text, new_text, [&](std::size_t i) {
        for (std::size_t k = 0; k < old_keys.size(); ++k) {
            if (text_keys[i + k] != old_keys[k]) return false;
        }
        return true;
    });
}

// With size 10 and count 4, first gives {0,4}, last {6,4} and middle {3,4}; a count above 10 is
// clamped to 10.
ScopeSpan _scope_span(std::size_t size, Scope scope, std::optional<std::int64_t> count) noexcept
{
    if (scope == Scope::all || !count || *count <= 0) return {0, size};
    // Widening to uint64 before the min keeps a huge count from wrapping.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(*count), size));
    switch (scope) {
    case Scope::all:
    case Scope::first: return {0, n};
    case Scope::last: return {size - n, n};
    case Scope::middle: return {(size - n) / 2, n};
    }
    return {0, size};
}

std::u32string _replace_in_scope(std::u32string_view stem, std::u32string_view old_text, std::u32string_view new_text,
                                 bool case_sensitive, Scope scope, std::optional<std::int64_t> count)
{
    const auto replace = [&](std::u32string_view part) {
        return case_sensitive ? replace_exact(part, old_text, new_text)
                              : _apply_case_insensitive_replace(part, old_text, new_text);
    };
    if (scope == Scope::all || !count || *count <= 0) return replace(stem);

    // Only the span is searched, so a match crossing its edge stays: 'abcabc' with first, count 2
    // and old 'bc' is unchanged.
    const auto [start, n] = _scope_span(stem.size(), scope, count);
    std::u32string out(stem.substr(0, start));
    out += replace(stem.substr(start, n));
    out += stem.substr(start + n);
    return out;
}

std::optional<std::vector<std::u32string>> _parse_keyword_list(std::u32string_view raw)
{
    return parse_list(raw, as_is);
}

std::u32string _normalize_single_keyword(std::u32string_view raw) { return normalize_single(raw, as_is); }

std::optional<std::vector<std::u32string>> _parse_format_list(std::u32string_view raw)
{
    return parse_list(raw, strip_leading_dots);
}

std::u32string _normalize_single_format(std::u32string_view raw) { return normalize_single(raw, strip_leading_dots); }

}  // namespace zolvane::planning
