#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace zolvane::faces {

// The languages both faces speak.
enum class Language { english, chinese };

struct CatalogueEntry {
    std::string_view key;
    std::string_view english;  // UTF-8
    std::string_view chinese;  // UTF-8
};

// Every key in its fixed order, with both texts.
[[nodiscard]] std::span<const CatalogueEntry> catalogue_entries() noexcept;

// The text of `key` in `lang` as written, placeholders and all; an unknown
// key returns itself.
[[nodiscard]] std::string_view catalogue_text(Language lang, std::string_view key) noexcept;

// Fills each "{name}" of `text` that `values` has a value for (a range of
// pairs: the name without its braces, and the value), in a single pass, so
// braces inside a value come out as typed: `literal(std::string_view)` is
// called for the text between, `value(pair)` for each value put in. Both
// faces build their texts with it, each in its own kind of string.
template <typename Values, typename Literal, typename Value>
void fill_placeholders(std::string_view text, const Values& values, Literal&& literal, Value&& value)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find('{', pos);
        if (open == std::string_view::npos) {
            break;
        }
        const std::size_t close = text.find('}', open + 1);
        if (close == std::string_view::npos) {
            break;
        }
        const std::string_view name = text.substr(open + 1, close - open - 1);
        auto found = values.begin();
        while (found != values.end() && found->first != name) {
            ++found;
        }
        if (found == values.end()) {
            // Not a placeholder of this call: keep the brace and go on behind it.
            literal(text.substr(pos, open + 1 - pos));
            pos = open + 1;
            continue;
        }
        literal(text.substr(pos, open - pos));
        value(*found);
        pos = close + 1;
    }
    literal(text.substr(pos));
}

// A placeholder name without its braces, and its value as UTF-8.
using Placeholder = std::pair<std::string_view, std::string>;

// The text of `key` in `lang` with its placeholders filled, as UTF-8.
[[nodiscard]] std::string text(Language lang, std::string_view key, std::initializer_list<Placeholder> values = {});

}  // namespace zolvane::faces
