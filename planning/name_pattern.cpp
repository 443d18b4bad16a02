#include "planning/name_pattern.h"

#include <cstdint>
#include <limits>
#include <new>
#include <algorithm>
#include <string>

#define PCRE2_CODE_UNIT_WIDTH 32
#include <pcre2.h>

#include "base/text.h"
#include "planning/plan_error.h"

namespace zolvane::planning {

namespace {

constexpr std::size_t no_group = std::numeric_limits<std::size_t>::max();

// Far above what any sensible pattern needs on a name of a few hundred
// characters, and reached in well under a second by one that backtracks
// without end.
constexpr std::uint32_t match_limit = 1'000'000;

PCRE2_SPTR32 units(std::u32string_view text) noexcept { return reinterpret_cast<PCRE2_SPTR32>(text.data()); }

[[noreturn]] void refuse(std::string reason) { throw PlanError(PlanFailure::bad_pattern, std::move(reason)); }

std::string pcre2_message(int code)
{
    PCRE2_UCHAR32 buffer[256];
    const int length = pcre2_get_error_message(code, buffer, std::size(buffer));
    if (length < 0) return "error " + std::to_string(code);
    return base::encode_text(std::u32string_view(reinterpret_cast<const char32_t*>(buffer), std::size_t(length)));
}

bool is_digit(char32_t c) noexcept { return c >= U'0' && c <= U'9'; }

// The group a reference names: "12" by its number, any other text by name.
std::size_t group_of(const pcre2_code* code, std::u32string_view reference)
{
    std::uint32_t groups = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);
    bool by_number = !reference.empty() && reference.size() <= 2;
    for (char32_t c : reference) by_number = by_number && is_digit(c);
    if (by_number) {
        std::size_t number = 0;
        for (char32_t c : reference) number = number * 10 + std::size_t(c - U'0');
        if (number <= groups) return number;
    } else if (!reference.empty()) {
        const std::u32string name(reference);
        const int number = pcre2_substring_number_from_name(code, units(name));
        if (number >= 0) return std::size_t(number);
    }
    refuse("no group " + base::encode_text(reference) + " in the pattern");
}

}  // namespace

NamePattern::NamePattern(std::u32string_view pattern, std::u32string_view new_name, bool case_sensitive)
{
    // Names that are not valid UTF-8 hold U+DC80..U+DCFF, which PCRE2 takes
    // only as units that nothing matches.
    std::uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    if (!case_sensitive) options |= PCRE2_CASELESS;
    int error = 0;
    PCRE2_SIZE offset = 0;
    _code = pcre2_compile(units(pattern), pattern.size(), options, &error, &offset, nullptr);
    if (!_code) refuse(pcre2_message(error) + " at offset " + std::to_string(offset));
    // Without the JIT (a build without it) the interpreter does the same work.
    pcre2_jit_compile(_code, PCRE2_JIT_COMPLETE);
    _match = pcre2_match_data_create_from_pattern(_code, nullptr);
    _context = pcre2_match_context_create(nullptr);
    if (!_match || !_context) throw std::bad_alloc();
    pcre2_set_match_limit(_context, match_limit);

    std::u32string literal;
    const auto flush = [&] {
        if (!literal.empty()) _pieces.push_back({std::move(literal), no_group});
        literal.clear();
    };
    for (std::size_t i = 0; i < new_name.size(); ++i) {
        const char32_t c = new_name[i];
        const char32_t next = i + 1 < new_name.size() ? new_name[i + 1] : U'\0';
        if (c != U'$' || (next != U'$' && next != U'{' && !is_digit(next))) {
            literal += c;
        } else if (next == U'$') {
            literal += U'$';
            ++i;
        } else if (next == U'{') {
            const std::size_t close = new_name.find(U'}', i + 2);
            if (close == std::u32string_view::npos) refuse("no '}' after '${' in the new name");
            flush();
            _pieces.push_back({{}, group_of(_code, new_name.substr(i + 2, close - i - 2))});
            i = close;
        } else {
            const std::size_t digits = i + 2 < new_name.size() && is_digit(new_name[i + 2]) ? 2 : 1;
            flush();
            _pieces.push_back({{}, group_of(_code, new_name.substr(i + 1, digits))});
            i += digits;
        }
    }
    flush();
}

NamePattern::~NamePattern()
{
    pcre2_match_context_free(_context);
    pcre2_match_data_free(_match);
    pcre2_code_free(_code);
}

std::u32string NamePattern::replace(std::u32string_view text, std::string_view file_name)
{
    std::u32string out;
    std::size_t at = 0;  // the first character not yet copied or replaced
    while (at <= text.size()) {
        const int found = pcre2_match(_code, units(text), text.size(), at, 0, _match, _context);
        if (found == PCRE2_ERROR_NOMATCH) break;
        if (found == PCRE2_ERROR_MATCHLIMIT || found == PCRE2_ERROR_DEPTHLIMIT || found == PCRE2_ERROR_HEAPLIMIT ||
            found == PCRE2_ERROR_JIT_STACKLIMIT) {
            throw PlanError(PlanFailure::pattern_too_costly, std::string(file_name));
        }
        if (found < 0) throw PlanError(PlanFailure::bad_pattern, pcre2_message(found));
        const PCRE2_SIZE* span = pcre2_get_ovector_pointer(_match);
        const std::uint32_t pairs = pcre2_get_ovector_count(_match);
        // \K can put a match's start behind its end; then it replaces nothing.
        const std::size_t start = std::min(span[0], span[1]);
        const std::size_t end = span[1];
        out.append(text.substr(at, start - at));
        for (const Piece& piece : _pieces) {
            if (piece.group == no_group) {
                out += piece.text;
            } else if (piece.group < pairs && span[2 * piece.group] != PCRE2_UNSET) {
                out.append(text.substr(span[2 * piece.group], span[2 * piece.group + 1] - span[2 * piece.group]));
            }
        }
        if (end > start) {
            at = end;
            continue;
        }
        // An empty match: the next search starts one character on, so that
        // the same place is never matched twice.
        if (end < text.size()) out += text[end];
        at = end + 1;
    }
    if (at < text.size()) out.append(text.substr(at));
    return out;
}

}  // namespace zolvane::planning
