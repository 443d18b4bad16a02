#pragma once

#include <string>
#include <string_view>

namespace zolvane::base {

// Full Unicode case mappings of a text, the same whatever the user's
// language: 'ß' upper-cases to "SS", and 'Σ' lower-cases to 'ς' at the end
// of a word. Language-specific mappings (Turkish, Lithuanian) are left out.
[[nodiscard]] std::u32string lower_case(std::u32string_view text);
[[nodiscard]] std::u32string upper_case(std::u32string_view text);
// Each word's first letter or digit in title case, the rest in lower case.
// A word starts after any character that is neither a letter nor a digit,
// except an apostrophe between two of them ("don't").
[[nodiscard]] std::u32string title_case(std::u32string_view text);
// The text's first letter or digit in title case, the rest in lower case.
[[nodiscard]] std::u32string sentence_case(std::u32string_view text);

enum class LetterCase { lower, upper, title, sentence };
// UTF-8 `bytes` in `letter_case`, as the functions above map them, appended
// to `out`; bytes that are not UTF-8 are kept. A text of ASCII alone is
// mapped byte by byte, without decoding.
void append_in_case(std::string& out, std::string_view bytes, LetterCase letter_case);

}  // namespace zolvane::base
