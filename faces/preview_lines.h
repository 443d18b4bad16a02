#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/plan_item.h"
#include "faces/catalogue.h"

namespace zolvane::faces {

// What a preview line is made of besides its names, in one language: the
// tag of each operation ("[RENAME] "), and the mark at the end of a line
// whose date is only the date modified.
struct PreviewWords {
    std::string copy_tag;
    std::string rename_tag;
    std::string mark;
};
[[nodiscard]] PreviewWords preview_words(Language lang);

inline constexpr std::string_view preview_arrow = "  ->  ";

// Writes the preview of `plan` into `text`: one line "[TAG] source  ->  target"
// per item with names only, marked where `fell_back` says the item's date is
// only the date modified, then a line of how many files keep their names
// where some do. False, with nothing written, for a plan with no file in it,
// which shows the `no_files` text instead.
//
// `text` is built by each face in its own kind of string: it takes
// tag(bool copy), name(RenamePlan::native_view), arrow(), mark(),
// end_line(std::size_t item, std::size_t items) and line(std::string_view
// utf8) for a whole line of the program's own.
template <typename Text>
bool write_preview(Text& text, const RenamePlan& plan, Language lang, const std::vector<bool>& fell_back = {})
{
    const std::size_t unchanged = plan.unchanged();
    if (plan.empty() && unchanged == 0) {
        return false;
    }
    for (std::size_t k = 0; k < plan.size(); ++k) {
        text.tag(plan.op(k) == Op::copy);
        text.name(plan.src_name(k));
        text.arrow();
        text.name(plan.dst_name(k));
        if (k < fell_back.size() && fell_back[k]) {
            text.mark();
        }
        text.end_line(k, plan.size());
    }
    if (unchanged != 0) {
        text.line(faces::text(lang, "unchanged_count", {{"n", std::to_string(unchanged)}}));
    }
    return true;
}

// The preview as UTF-8 text, each line ending in "\n", names shown as
// shown_name shows them; the `no_files` text for a plan with no file in it.
[[nodiscard]] std::string preview_text(const RenamePlan& plan, Language lang, const std::vector<bool>& fell_back = {});

}  // namespace zolvane::faces
