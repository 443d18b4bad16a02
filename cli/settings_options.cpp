/*
 * Binds the rename form's settings to command-line options and turns the parsed strings into
 * RenameSettings. Each choice option has a table of names and values: add_choice offers the names
 * and makes CLI11 reject any other, and chosen maps an accepted name back to its value.
 * add_settings_options must run before parsing so that the strings in SettingsArguments get
 * filled. read_settings runs afterwards, trimming the folders and formats and making the folders
 * absolute.
 */
#include "cli/settings_options.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "base/text.h"
#include "cli/argument_path.h"
#include "faces/scope_count.h"
#include "planning/date_format.h"

namespace zolvane::cli {

namespace {

// Table order matters: names are offered in this order, and the first entry is the fallback chosen
// returns. Each default in SettingsArguments ("replace-all", "all", "name", "lower", "keep") is a
// name in its table.
template <typename Value>
using Choices = std::vector<std::pair<std::string, Value>>;

const Choices<Mode> mode_choices{
    {"replace-all", Mode::replace_all}, {"prefix", Mode::prefix}, {"suffix", Mode::suffix},
    {"partial", Mode::partial},         {"date", Mode::date},     {"case", Mode::letter_case},
};
const Choices<Scope> scope_choices{
    {"all", Scope::all}, {"first", Scope::first}, {"middle", Scope::middle}, {"last", Scope::last}};
const Choices<planning::ListingOrder> order_choices{
    {"name", planning::ListingOrder::name},
    {"natural", planning::ListingOrder::natural},
    {"modified", planning::ListingOrder::modified},
    {"taken", planning::ListingOrder::taken},
};
const Choices<NameCase> name_case_choices{{"lower", NameCase::lower},
                                          {"upper", NameCase::upper},
                                          {"title", NameCase::title},
                                          {"sentence", NameCase::sentence}};
const Choices<ExtensionCase> extension_case_choices{
    {"keep", ExtensionCase::keep}, {"lower", ExtensionCase::lower}, {"upper", ExtensionCase::upper}};

// The text without white space at either end, as the form trims its fields.
std::string trimmed(const std::string& text) { return base::encode_text(base::trim(base::decode_text(text))); }

// A folder as typed, made absolute against the current folder: the run's
// journal names it, and an undo may come from anywhere. Blank stays blank, for
// the planner to refuse as the form's empty field.
std::filesystem::path absolute_path(const std::string& typed)
{
    if (typed.empty()) {
        return {};
    }
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(argument_path(typed), ec);
    // If absolute fails, the typed path is used as it is, possibly relative, and the command does
    // not fail.
    return ec ? argument_path(typed) : path;
}

template <typename Value>
CLI::Option* add_choice(CLI::App& command, const char* name, std::string& value, const Choices<Value>& choices,
                        const char* description)
{
    std::vector<std::string> names;
    for (const auto& choice : choices) {
        names.push_back(choice.first);
    }
    // The value is checked against the table's names, and capture_default_str makes the help show
    // the default that value already holds.
    return command.add_option(name, value, description)->check(CLI::IsMember(names))->capture_default_str();
}

// The setting a name offered by add_choice stands for.
template <typename Value>
Value chosen(const Choices<Value>& choices, const std::string& name)
{
    const auto found =
        std::find_if(choices.begin(), choices.end(), [&](const auto& choice) { return choice.first == name; });
    // A name that matches nothing, the empty string included, falls back to the table's first
    // entry and throws nothing.
    return found != choices.end() ? found->second : choices.front().second;
}

}  // namespace

void add_settings_options(CLI::App& command, SettingsArguments& arguments)
{
    // This is set before the option is added, so capture_default_str shows the planner's default
    // format in the help.
    arguments.date_format = std::string(planning::default_date_format);
    // The folder is the one positional argument, and it is required.
    command.add_option("folder", arguments.folder, "The folder whose files get new names")->required();
    add_choice(command, "--mode", arguments.mode, mode_choices, "How the new names are formed");
    command.add_option("--name", arguments.name,
                       "The new name, or one keyword per file separated by commas; the text put in front or "
                       "behind; the replacement; the text before the date");
    command.add_option("--old", arguments.old_text, "partial: the text to replace");
    command.add_flag("--ignore-case", arguments.ignore_case, "partial: find the old text in any letter case");
    command.add_flag("--pattern", arguments.pattern,
                     "partial: the old text is a regular expression; --name may name its groups ($1, ${name})");
    add_choice(command, "--scope", arguments.scope, scope_choices, "partial: where in the name to replace");
    command.add_option("--scope-chars", arguments.scope_chars,
                       "partial: how many characters the scope first, middle or last takes");
    command.add_option("--format", arguments.format,
                       "New extensions: one for all, or one per file separated by commas");
    command.add_option("--copy-to", arguments.copy_to, "Copy the files into this folder under their new names");
    add_choice(command, "--order", arguments.order, order_choices,
               "The order that numbers, keywords and formats follow");
    command.add_option("--date-format", arguments.date_format, "date: how the date taken is written")
        ->capture_default_str();
    command.add_option("--filter", arguments.filter, "Only the files whose names match, e.g. \"*.jpg;*.png\"");
    add_choice(command, "--case", arguments.name_case, name_case_choices, "case: the letter case of the name");
    add_choice(command, "--ext-case", arguments.extension_case, extension_case_choices,
               "case: the letter case of the extension");
}

RenameSettings read_settings(const SettingsArguments& arguments)
{
    RenameSettings settings;
    settings.mode = chosen(mode_choices, arguments.mode);
    settings.scope = chosen(scope_choices, arguments.scope);
    settings.order = chosen(order_choices, arguments.order);
    // Trimming comes before absolute_path, so a folder typed as spaces only stays blank and is
    // left for the planner to refuse.
    settings.folder = absolute_path(trimmed(arguments.folder));
    // The new name, the old text and the filter are passed as typed, with no trimming.
    settings.new_name = arguments.name;
    settings.old_text = arguments.old_text;
    // The flag is inverted: its default of false means matching is case-sensitive.
    settings.case_sensitive = !arguments.ignore_case;
    settings.regex = arguments.pattern;
    // The count is read from the decoded text, not the raw bytes.
    settings.scope_chars = faces::scope_count(base::decode_text(arguments.scope_chars));
    const std::string output = trimmed(arguments.copy_to);
    // A copy_to that is blank or spaces only leaves output_folder at its default; anything else is
    // made absolute like the folder.
    if (!output.empty()) {
        settings.output_folder = absolute_path(output);
    }
    settings.new_format = trimmed(arguments.format);
    // The date format is passed as typed, with no trimming, unlike the new format above.
    settings.dates.format = arguments.date_format;
    settings.files_filter = arguments.filter;
    settings.name_case = chosen(name_case_choices, arguments.name_case);
    settings.extension_case = chosen(extension_case_choices, arguments.extension_case);
    return settings;
}

}  // namespace zolvane::cli
