#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "planning/date_naming.h"
#include "planning/file_order.h"

namespace zolvane {

// How a file's new name is formed.
enum class Mode {
    replace_all,  // the new name, numbered, or one keyword per file
    prefix,       // the new name in front of the stem
    suffix,       // the new name behind the stem
    partial,      // the old text replaced by the new name inside the scope
    date,         // the new name followed by the moment taken, as the date format writes it
    letter_case,  // the stem and the extension in the chosen letter case
};

// The case mode's choices: what becomes of the stem, and of the extension.
enum class NameCase { lower, upper, title, sentence };
enum class ExtensionCase { keep, lower, upper };

// Where in the stem the partial mode replaces: all of it, or only the first,
// the middle or the last `scope_chars` characters.
enum class Scope { all, first, middle, last };

// Every setting of one plan. Texts are UTF-8; bytes that are not valid
// UTF-8 are kept as they are.
struct RenameSettings {
    std::filesystem::path folder{};
    Mode mode = Mode::replace_all;
    std::string new_name{};
    std::string old_text{};  // the partial mode's text to replace
    bool case_sensitive = true;
    // The partial mode's text to replace is a PCRE2 pattern, and the new
    // name may name its groups: $0 to $99, ${name}, $$ for a '$'.
    bool regex = false;
    Scope scope = Scope::all;
    // Absent, zero or negative: the whole stem, whatever the scope.
    std::optional<std::int64_t> scope_chars{};
    // Given, the files are copied there under their new names; else renamed.
    std::optional<std::filesystem::path> output_folder{};
    std::string new_format{};  // one format for all, or one per file, comma-separated
    planning::ListingOrder order = planning::ListingOrder::name;
    // For the date mode and the order by date taken; without its reading
    // every file is dated by nothing and named by a zero moment.
    planning::DateNaming dates{};
    // Which of the folder's files take part, as planning::FileFilter reads
    // it; empty, all of them.
    std::string files_filter{};
    // The case mode's choices.
    NameCase name_case = NameCase::lower;
    ExtensionCase extension_case = ExtensionCase::keep;
};

}  // namespace zolvane
