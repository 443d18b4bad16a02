#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// PCRE2's own types, so that only name_pattern.cpp includes its header.
struct pcre2_real_code_32;
struct pcre2_real_match_data_32;
struct pcre2_real_match_context_32;

namespace zolvane::planning {

// The partial mode's pattern, compiled once for a plan (with the JIT where
// the library has it), and the new name read once into its literal pieces
// and the groups it names.
class NamePattern {
public:
    // Throws PlanError(bad_pattern) with PCRE2's message and the offset, or
    // for a new name that names a group the pattern does not have.
    NamePattern(std::u32string_view pattern, std::u32string_view new_name, bool case_sensitive);
    ~NamePattern();
    NamePattern(const NamePattern&) = delete;
    NamePattern& operator=(const NamePattern&) = delete;

    // `text` with every non-overlapping match replaced, left to right. Throws
    // PlanError(pattern_too_costly) with `file_name` when the match limit
    // ends a search, so a runaway pattern cannot hold up the plan.
    [[nodiscard]] std::u32string replace(std::u32string_view text, std::string_view file_name);

private:
    struct Piece {
        std::u32string text;  // written as it is where `group` is none
        std::size_t group;
    };

    pcre2_real_code_32* _code = nullptr;
    pcre2_real_match_data_32* _match = nullptr;
    pcre2_real_match_context_32* _context = nullptr;
    std::vector<Piece> _pieces;
};

}  // namespace zolvane::planning
