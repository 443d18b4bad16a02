/*
 * Turns a CLI11 command tree into a roff manual page and into completion scripts for bash, zsh,
 * fish and PowerShell. command_doc and commands_of first copy what the documents need into
 * CommandDoc and OptionDoc records, taking it from the App's options and its visible subcommands.
 * Options and commands in the empty group are left out. man_page and completion_script each read
 * the program itself as the top CommandDoc, keeping its help option, and read each command one
 * level down. They then hand these records to the roff writers or to one shell builder. Text from
 * the table is escaped for its target: roff() for the page, single_quoted and zsh_text for the
 * scripts.
 */
#include "cli/terminal/cli_docs.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "base/text.h"

namespace zolvane::terminal {
namespace {

// What the documents need of one option or positional argument, read once
// from the option table.
struct OptionDoc {
    std::vector<std::string> names;  // "-y", "--yes"; empty for a positional
    std::string value;               // "MODE", "FOLDER"; empty for a flag
    std::string help;
    // The left sides of the option's set, as parsed by choices_in. When this is not empty, folder
    // stays false and the scripts offer exactly these words.
    std::vector<std::string> choices;
    bool folder = false;  // its value names a folder
};

// One command's documentation. The program itself is also read into one, with its help option
// kept.
struct CommandDoc {
    std::string name;
    std::string help;
    std::vector<OptionDoc> options;
    std::vector<OptionDoc> positionals;
    // Whether an option's value is taken from the next word.
    [[nodiscard]] std::vector<std::string> names_with_values() const
    {
        std::vector<std::string> names;
        for (const OptionDoc& option : options) {
            // Every name of an option that takes a value is listed, so "-m" and "--mode" both
            // count. The bash and PowerShell scripts use this list to skip that value when
            // counting positional arguments.
            if (!option.value.empty()) names.insert(names.end(), option.names.begin(), option.names.end());
        }
        return names;
    }
    [[nodiscard]] std::vector<std::string> option_names() const
    {
        std::vector<std::string> names;
        // Flags are included: this is the list the scripts offer when the word being typed starts
        // with '-'.
        for (const OptionDoc& option : options) names.insert(names.end(), option.names.begin(), option.names.end());
        return names;
    }
};

// The hidden group: options and commands offered nowhere.
bool hidden(const std::string& group) { return group.empty(); }

// The sets that CLI::IsMember and CLI::Transformer give an option's type
// name, "{a,b,c}" or "{a->x,b->y}"; their left sides are what may be typed.
std::vector<std::string> choices_in(const std::string& type_name)
{
    std::vector<std::string> choices;
    // A type name without braces, such as "TEXT", yields no choices.
    const std::size_t open = type_name.find('{');
    const std::size_t close = type_name.find('}', open);
    if (open == std::string::npos || close == std::string::npos) return choices;
    const std::string inside = type_name.substr(open + 1, close - open - 1);
    std::size_t start = 0;
    // The test is <= so that the item after the last comma is read too. For "a->x,b->y" the items
    // are "a->x" and "b->y", cut at "->" to "a" and "b". Empty items, as from "{}" or ",,", are
    // dropped.
    while (start <= inside.size()) {
        std::size_t end = inside.find(',', start);
        if (end == std::string::npos) end = inside.size();
        std::string choice = inside.substr(start, end - start);
        if (const std::size_t arrow = choice.find("->"); arrow != std::string::npos) choice.resize(arrow);
        if (!choice.empty()) choices.push_back(choice);
        start = end + 1;
    }
    return choices;
}

OptionDoc option_doc(const CLI::Option& option)
{
    OptionDoc doc;
    // Short names get one hyphen and long names two, with the short names first.
    for (const std::string& name : option.get_snames()) doc.names.push_back("-" + name);
    for (const std::string& name : option.get_lnames()) doc.names.push_back("--" + name);
    doc.help = option.get_description();
    const std::string type_name = option.get_type_name();
    doc.choices = choices_in(type_name);
    // A positional shows its own name upper-cased as its value, "folder" becoming "FOLDER". An
    // option that takes at least one item shows its type name up to any ':', so "MODE:{a,b}" gives
    // "MODE". An empty type name gives "VALUE", and a flag keeps an empty value.
    if (option.get_positional()) {
        std::string name = option.get_name(true);
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        doc.value = name;
    } else if (option.get_items_expected_max() > 0) {
        doc.value = type_name.substr(0, type_name.find(':'));
        if (doc.value.empty()) doc.value = "VALUE";
    }
    // CLI::ExistingDirectory says "DIR"; an option may also be called so.
    doc.folder = doc.choices.empty() &&
                 (type_name.find("DIR") != std::string::npos || type_name.find("FOLDER") != std::string::npos ||
                  (option.get_positional() && doc.value == "FOLDER"));
    return doc;
}

CommandDoc command_doc(const CLI::App& app, const CLI::App& top)
{
    CommandDoc doc;
    doc.name = app.get_name();
    doc.help = app.get_description();
    // Only a purely positional argument goes to positionals. One that also has a dash name is
    // filed with the options, so the scripts complete it by name.
    for (const CLI::Option* option : app.get_options()) {
        if (hidden(option->get_group())) continue;
        // Help is listed once, with the program's own options.
        if (&app != &top && option == app.get_help_ptr()) continue;
        (option->get_positional() && !option->nonpositional() ? doc.positionals : doc.options)
            .push_back(option_doc(*option));
    }
    return doc;
}

std::vector<CommandDoc> commands_of(const CLI::App& app)
{
    std::vector<CommandDoc> commands;
    // Only visible subcommands one level down are read. Each is read with app as top, so their own
    // help options are left out.
    for (const CLI::App* command : app.get_subcommands([](const CLI::App* sub) { return !hidden(sub->get_group()); })) {
        commands.push_back(command_doc(*command, app));
    }
    return commands;
}

// --- The manual page -------------------------------------------------------

// Text as roff reads it literally: the escape character and hyphens escaped,
// a line that would start with a request guarded, and every character past
// ASCII written by its code point, so that the page reads the same whatever
// encoding man assumes.
std::string roff(std::string_view text)
{
    std::string out;
    bool line_start = true;
    while (!text.empty()) {
        const char32_t c = base::take_code_point(text);
        // A '.' or '\'' at the start of the text or after a newline would be read as a request.
        // The zero-width \& in front of it makes it plain text.
        if (line_start && (c == U'.' || c == U'\'')) out += "\\&";
        line_start = c == U'\n';
        if (c == U'\\') {
            out += "\\e";
        } else if (c == U'-') {
            out += "\\-";
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // For example "é" becomes \[u00E9]. A code point in the surrogate range, which
            // shown_as treats as a byte that is not UTF-8, is written as U+FFFD. Sixteen bytes
            // hold the longest form, \[u10FFFF].
            char code[16];
            std::snprintf(code, sizeof code, "\\[u%04X]",
                          static_cast<unsigned>(c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c));
            out += code;
        }
    }
    return out;
}

std::string sentence(std::string text)
{
    // "Sorts files" becomes "Sorts files.". A text ending in '?' or '!' still gets a full stop.
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
}

void write_option(std::string& page, const OptionDoc& option)
{
    // .TP sets the next line as a hanging tag and the lines after it as the indented body.
    page += ".TP\n";
    if (option.names.empty()) {
        page += ".I " + roff(option.value) + "\n";
    } else {
        std::string names;
        for (const std::string& name : option.names) names += (names.empty() ? "" : ", ") + name;
        // .BI alternates bold and italic between its arguments. For "-m, --mode" with the value
        // MODE, the quoted names and their trailing space are bold and MODE is italic.
        page += option.value.empty() ? ".B " + roff(names) + "\n"
                                     : ".BI \"" + roff(names) + " \" " + roff(option.value) + "\n";
    }
    if (!option.help.empty()) page += roff(sentence(option.help)) + "\n";
    if (!option.choices.empty()) {
        std::string choices;
        for (const std::string& choice : option.choices) {
            // Each choice is set in bold inline, giving "One of \fBfast\fR, \fBslow\fR.".
            choices += (choices.empty() ? "" : ", ") + std::string("\\fB") + roff(choice) + "\\fR";
        }
        page += "One of " + choices + ".\n";
    }
}

std::string synopsis_of(const CommandDoc& command)
{
    // The hyphen is written as \- here because this literal does not pass through roff().
    // Positionals are listed by their value names in table order, and all options are summed up as
    // [OPTIONS], roman brackets around an italic word.
    std::string line = ".B zolvane\\-cli " + roff(command.name) + "\n";
    if (!command.options.empty()) line += ".RI [ OPTIONS ]\n";
    for (const OptionDoc& positional : command.positionals) line += ".I " + roff(positional.value) + "\n";
    return line;
}

// The exit codes as the footer of --help gives them, "  64  usage ...": a
// line that starts with a number opens an entry, the lines after it go on
// with it, and any other line is a paragraph of its own.
std::string exit_status(const std::string& footer)
{
    // For the footer "Exit codes:\n  0  done\n  64  usage error\n      more", the first line
    // becomes a .PP paragraph. 0 and 64 each become a .TP entry with the number in bold, and the
    // indented "more" continues the 64 entry.
    std::string section;
    std::size_t start = 0;
    bool in_entry = false;
    while (start < footer.size()) {
        std::size_t end = footer.find('\n', start);
        if (end == std::string::npos) end = footer.size();
        std::string_view line(footer.data() + start, end - start);
        start = end + 1;
        // Indentation is noted before trimming, since only an indented line may continue an entry.
        const bool indented = !line.empty() && line.front() == ' ';
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
        if (line.empty()) {
            // A blank line closes any entry, so the text after it starts a new paragraph.
            in_entry = false;
            continue;
        }
        std::size_t digits = 0;
        while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
        // The number must stand alone or be followed by a space: "64 usage" opens an entry and
        // "64bit" does not. The number is only digits, so it needs no escaping.
        if (digits > 0 && (digits == line.size() || line[digits] == ' ')) {
            std::string_view rest = line.substr(digits);
            while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
            section += ".TP\n.B " + std::string(line.substr(0, digits)) + "\n" + roff(rest) + "\n";
            in_entry = true;
        } else if (in_entry && indented) {
            section += roff(line) + "\n";
        } else {
            section += ".PP\n" + roff(line) + "\n";
            in_entry = false;
        }
    }
    return section;
}

// --- The completion scripts ------------------------------------------------

std::string joined(const std::vector<std::string>& words, std::string_view between = " ")
{
    std::string out;
    for (const std::string& word : words) {
        // The separator goes only between words, and an empty list gives an empty string.
        if (!out.empty()) out += between;
        out += word;
    }
    return out;
}

// Quoted for the shells that take '...' literally (bash, zsh, fish,
// PowerShell): a quote inside is closed, escaped and opened again, or, for
// PowerShell, doubled.
std::string single_quoted(std::string_view text, bool doubled_quote = false)
{
    std::string out = "'";
    for (const char c : text) {
        // For "it's", bash-like shells get 'it'\''s' and PowerShell gets 'it''s'.
        if (c == '\'') {
            out += doubled_quote ? "''" : "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

std::string bash_script(const CommandDoc& top, const std::vector<CommandDoc>& commands)
{
    std::vector<std::string> command_names;
    for (const CommandDoc& command : commands) command_names.push_back(command.name);
    // Bash splits --mode=fast into "--mode", "=" and "fast", so the generated function treats a
    // lone "=" as a separator. The command is the first word after the program that matches a
    // command name. IFS is set to a newline so that each line of compgen output stays one
    // candidate, while each compgen -W call sets IFS=' ' to split its own word list.
    std::string s =
        "# bash completion for zolvane-cli, made by `zolvane-cli completion bash`.\n"
        "_zolvane_cli()\n"
        "{\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=\n"
        "    (( COMP_CWORD > 0 )) && prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        "    # --option=value: bash splits at the '='.\n"
        "    if [[ $cur == = ]]; then\n"
        "        cur=\n"
        "    elif [[ $prev == = ]] && (( COMP_CWORD > 1 )); then\n"
        "        prev=${COMP_WORDS[COMP_CWORD-2]}\n"
        "    fi\n"
        "    local command= i first=1\n"
        "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        "        case ${COMP_WORDS[i]} in\n"
        "        " +
        joined(command_names, "|") +
        ") command=${COMP_WORDS[i]}; first=$((i + 1)); break ;;\n"
        "        esac\n"
        "    done\n"
        "    local IFS=$'\\n'\n"
        "    local words= folder= values=\n"
        "    case $command in\n"
        "    '')\n"
        "        words='" +
        joined(command_names) + " " + joined(top.option_names()) +
        "'\n"
        "        ;;\n";
    for (const CommandDoc& command : commands) {
        // The names of each option that takes a value form one case pattern joined by '|', matched
        // against the previous word. Its value is then completed, and the function returns before
        // the shared fallback at the end.
        s += "    " + command.name + ")\n";
        s += "        case $prev in\n";
        for (const OptionDoc& option : command.options) {
            if (option.value.empty()) continue;
            s += "        " + joined(option.names, "|") + ")\n";
            if (!option.choices.empty()) {
                s += "            COMPREPLY=($(IFS=' ' compgen -W " + single_quoted(joined(option.choices)) +
                     " -- \"$cur\"))\n";
            } else if (option.folder) {
                s += "            compopt -o filenames 2>/dev/null\n";
                s += "            COMPREPLY=($(compgen -d -- \"$cur\"))\n";
            } else {
                // An option with a value but neither choices nor a folder offers nothing.
                s += "            COMPREPLY=()\n";
            }
            s += "            return ;;\n";
        }
        s += "        esac\n";
        s += "        if [[ $cur == -* ]]; then\n";
        s += "            words=" + single_quoted(joined(command.option_names())) + "\n";
        s += "        else\n";
        // Which positional argument the word is: the words before it, less
        // the options and the values they take.
        s += "            local n=0 takes=" + single_quoted(" " + joined(command.names_with_values()) + " ") + "\n";
        // Counting starts after the command word. For "run --mode fast pics" with the cursor after
        // pics, the words "--mode" and "fast" are skipped, so n is 1. The names in takes are
        // padded with spaces so that only a whole name matches: " --mo " is not found in " -m
        // --mode ".
        s += "            for ((i = first; i < COMP_CWORD; i++)); do\n";
        s += "                case ${COMP_WORDS[i]} in\n";
        s += "                =) ;;\n";
        s += "                -*) [[ $takes == *\" ${COMP_WORDS[i]} \"* && ${COMP_WORDS[i+1]} != = ]] && ((i++)) ;;\n";
        s += "                *) [[ ${COMP_WORDS[i-1]} == = ]] || ((n++)) ;;\n";
        s += "                esac\n";
        s += "            done\n";
        s += "            case $n in\n";
        // Case branches are numbered from 0, matching n. A positional with neither choices nor a
        // folder gets no branch, which leaves words empty.
        for (std::size_t k = 0; k < command.positionals.size(); ++k) {
            const OptionDoc& positional = command.positionals[k];
            if (!positional.choices.empty()) {
                s += "            " + std::to_string(k) + ") words=" + single_quoted(joined(positional.choices)) +
                     " ;;\n";
            } else if (positional.folder) {
                s += "            " + std::to_string(k) + ") folder=1 ;;\n";
            }
        }
        s += "            esac\n";
        s += "        fi\n";
        s += "        ;;\n";
    }
    // This fallback serves every case: a folder positional completes directories, and anything
    // else filters the list in words by the current word. 2>/dev/null hides the error where
    // compopt is not available.
    s += "    esac\n"
         "    if [[ -n $folder ]]; then\n"
         "        compopt -o filenames 2>/dev/null\n"
         "        COMPREPLY=($(compgen -d -- \"$cur\"))\n"
         "    else\n"
         "        COMPREPLY=($(IFS=' ' compgen -W \"$words\" -- \"$cur\"))\n"
         "    fi\n"
         "}\n"
         "complete -F _zolvane_cli zolvane-cli zolvane-cli.exe\n";
    return s;
}

// A text inside the brackets or after a colon of one of zsh's _arguments.
std::string zsh_text(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        // Backslash, brackets and colon delimit the parts of an _arguments spec, so each is
        // escaped: "a:b" becomes "a\:b".
        if (c == '[' || c == ']' || c == ':' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::string zsh_action(const OptionDoc& option)
{
    // Choices become zsh's "(a b)" list action, and a folder uses "_files -/" for directories
    // only. Anything else gets a lone space, which describes the value without offering matches.
    if (!option.choices.empty()) return "(" + joined(option.choices) + ")";
    if (option.folder) return "_files -/";
    return " ";
}

std::string zsh_argument(const OptionDoc& option)
{
    const std::string help = "[" + zsh_text(option.help) + "]";
    const std::string value = option.value.empty() ? "" : ":" + zsh_text(option.value) + ":" + zsh_action(option);
    // One name gives '-y[help]:VALUE:action'. Several names give '(-y
    // --yes)'{-y,--yes}'[help]...': zsh brace expansion repeats the spec for each name, and the
    // leading list stops the other spelling being offered once one is used.
    if (option.names.size() == 1) return single_quoted(option.names.front() + help + value);
    return single_quoted("(" + joined(option.names) + ")") + "{" + joined(option.names, ",") + "}" +
           single_quoted(help + value);
}

std::string zsh_script(const CommandDoc& top, const std::vector<CommandDoc>& commands)
{
    std::string s =
        "#compdef zolvane-cli\n"
        "# zsh completion for zolvane-cli, made by `zolvane-cli completion zsh`.\n"
        "_zolvane_cli() {\n"
        "    local curcontext=$curcontext state line\n"
        "    local -a commands\n"
        "    commands=(\n";
    for (const CommandDoc& command : commands) {
        s += "        " + single_quoted(command.name + ":" + zsh_text(command.help)) + "\n";
    }
    // _arguments -C lets the state actions change curcontext. '1: :->command' sets the state for
    // the first word, and '*:: :->arguments' narrows $words to the words from the command on, so
    // $words[1] below is the command name.
    s += "    )\n    _arguments -C \\\n";
    for (const OptionDoc& option : top.options) s += "        " + zsh_argument(option) + " \\\n";
    s += "        '1: :->command' \\\n"
         "        '*:: :->arguments'\n"
         "    case $state in\n"
         "    command) _describe command commands ;;\n"
         "    arguments)\n"
         "        case $words[1] in\n";
    for (const CommandDoc& command : commands) {
        s += "        " + command.name + ")\n            _arguments";
        for (const OptionDoc& option : command.options) s += " \\\n                " + zsh_argument(option);
        // zsh numbers positional specs from 1, so the positional at place k becomes
        // 'k+1:VALUE:action'.
        for (std::size_t k = 0; k < command.positionals.size(); ++k) {
            const OptionDoc& positional = command.positionals[k];
            s += " \\\n                " +
                 single_quoted(std::to_string(k + 1) + ":" + zsh_text(positional.value) + ":" + zsh_action(positional));
        }
        s += "\n            ;;\n";
    }
    // The closing lines let the file work as an autoloaded completion function, which runs at
    // once, or as a sourced script, which registers itself with compdef.
    s += "        esac\n"
         "        ;;\n"
         "    esac\n"
         "}\n"
         "if [[ $zsh_eval_context[-1] == loadautofunc ]]; then\n"
         "    _zolvane_cli \"$@\"\n"
         "else\n"
         "    compdef _zolvane_cli zolvane-cli\n"
         "fi\n";
    return s;
}

std::string fish_option(const std::string& condition, const OptionDoc& option)
{
    // The condition is single-quoted so that fish receives it as one argument and runs it on each
    // completion.
    std::string line = "complete -c zolvane-cli -n " + single_quoted(condition);
    for (const std::string& name : option.names) {
        // A name with two hyphens becomes -l without them, and any other name becomes -s: "--mode"
        // gives -l mode and "-m" gives -s m.
        line += name.starts_with("--") ? " -l " + name.substr(2) : " -s " + name.substr(1);
    }
    if (!option.value.empty()) {
        // -r marks that the option needs a value. With choices or a folder, -f and -a then list
        // the choices or fish's directory helper.
        line += " -r";
        if (!option.choices.empty()) {
            line += " -f -a " + single_quoted(joined(option.choices));
        } else if (option.folder) {
            line += " -f -a '(__fish_complete_directories)'";
        }
    }
    return line + " -d " + single_quoted(option.help) + "\n";
}

std::string fish_script(const CommandDoc& top, const std::vector<CommandDoc>& commands)
{
    std::vector<std::string> command_names;
    for (const CommandDoc& command : commands) command_names.push_back(command.name);
    std::string s =
        "# fish completion for zolvane-cli, made by `zolvane-cli completion fish`.\n"
        "complete -c zolvane-cli -f\n";
    // The top options and the command names are offered only before any command word is seen, and
    // each command's rules apply only after its name.
    const std::string no_command = "not __fish_seen_subcommand_from " + joined(command_names);
    for (const OptionDoc& option : top.options) s += fish_option(no_command, option);
    for (const CommandDoc& command : commands) {
        s += "complete -c zolvane-cli -n " + single_quoted(no_command) + " -a " + command.name + " -d " +
             single_quoted(command.help) + "\n";
    }
    for (const CommandDoc& command : commands) {
        const std::string in_command = "__fish_seen_subcommand_from " + command.name;
        for (const OptionDoc& option : command.options) s += fish_option(in_command, option);
        for (const OptionDoc& positional : command.positionals) {
            if (!positional.choices.empty()) {
                s += "complete -c zolvane-cli -n " + single_quoted(in_command) + " -a " +
                     single_quoted(joined(positional.choices)) + "\n";
            } else if (positional.folder) {
                s +=
                    "complete -c zolvane-cli -n " + single_quoted(in_command) + " -a '(__fish_complete_directories)'\n";
            }
        }
    }
    return s;
}

std::string powershell_list(const std::vector<std::string>& words)
{
    // Builds a PowerShell array literal with each word single-quoted and its quotes doubled: the
    // words a and b give @('a', 'b'), and no words give @().
    std::string out = "@(";
    for (std::size_t i = 0; i < words.size(); ++i) out += (i > 0 ? ", " : "") + single_quoted(words[i], true);
    return out + ")";
}

std::string powershell_script(const CommandDoc& top, const std::vector<CommandDoc>& commands)
{
    // $options maps '' to the program's options and each command name to its own options; its keys
    // also tell which word is the command. $takesValue lists, for each command, the names that
    // take a value.
    std::string s =
        "# PowerShell completion for zolvane-cli, made by `zolvane-cli completion powershell`.\n"
        "Register-ArgumentCompleter -Native -CommandName 'zolvane-cli', 'zolvane-cli.exe' -ScriptBlock {\n"
        "    param($wordToComplete, $commandAst, $cursorPosition)\n"
        "    $options = @{\n"
        "        '' = " +
        powershell_list(top.option_names()) + "\n";
    for (const CommandDoc& command : commands) {
        s += "        " + single_quoted(command.name, true) + " = " + powershell_list(command.option_names()) + "\n";
    }
    s += "    }\n    $takesValue = @{\n";
    for (const CommandDoc& command : commands) {
        s += "        " + single_quoted(command.name, true) + " = " + powershell_list(command.names_with_values()) +
             "\n";
    }
    // Keyed by the command and the option, or the command and the
    // positional argument's place.
    s += "    }\n    $choices = @{\n";
    std::vector<std::string> folders;
    for (const CommandDoc& command : commands) {
        for (const OptionDoc& option : command.options) {
            for (const std::string& name : option.names) {
                // An option gets one key per name, such as "run -m" and "run --mode", so the
                // previous word matches whichever spelling was typed.
                const std::string key = command.name + " " + name;
                if (!option.choices.empty()) {
                    s += "        " + single_quoted(key, true) + " = " + powershell_list(option.choices) + "\n";
                } else if (option.folder) {
                    folders.push_back(key);
                }
            }
        }
        for (std::size_t k = 0; k < command.positionals.size(); ++k) {
            // Positionals are keyed by their place from 0, such as "run 0", which the script
            // compares against its count $n.
            const std::string key = command.name + " " + std::to_string(k);
            if (!command.positionals[k].choices.empty()) {
                s += "        " + single_quoted(key, true) + " = " + powershell_list(command.positionals[k].choices) +
                     "\n";
            } else if (command.positionals[k].folder) {
                folders.push_back(key);
            }
        }
    }
    s += "    }\n    $folders = " + powershell_list(folders) + "\n";
    // Only words ending before the cursor are taken, so the word being typed is left out and
    // $words[-1] is the previous word. With no command yet, the commands and top options are
    // offered. Otherwise a previous word with choices or a folder decides, then a leading '-'
    // offers the command's options. Failing both, positionals are counted, skipping each value in
    // $takesValue. A folder path holding a space is single-quoted.
    s +=
        "    $words = @($commandAst.CommandElements | Where-Object { $_.Extent.EndOffset -lt $cursorPosition } |\n"
        "        ForEach-Object { $_.ToString() })\n"
        "    $command = ''\n"
        "    $first = $words.Count\n"
        "    for ($i = 1; $i -lt $words.Count; $i++) {\n"
        "        if ($words[$i] -ne '' -and $options.ContainsKey($words[$i])) { $command = $words[$i]; $first = $i + "
        "1; "
        "break }\n"
        "    }\n"
        "    $previous = if ($words.Count -gt 1) { $words[-1] } else { '' }\n"
        "    $key = \"$command $previous\"\n"
        "    $candidates = @()\n"
        "    $folder = $false\n"
        "    if ($command -eq '') {\n"
        "        $candidates = @($options.Keys | Where-Object { $_ -ne '' }) + $options['']\n"
        "    } elseif ($choices.ContainsKey($key)) {\n"
        "        $candidates = $choices[$key]\n"
        "    } elseif ($folders -contains $key) {\n"
        "        $folder = $true\n"
        "    } elseif ($wordToComplete -like '-*') {\n"
        "        $candidates = $options[$command]\n"
        "    } else {\n"
        "        $n = 0\n"
        "        for ($i = $first; $i -lt $words.Count; $i++) {\n"
        "            if ($words[$i] -like '-*') { if ($takesValue[$command] -contains $words[$i]) { $i++ } }\n"
        "            else { $n++ }\n"
        "        }\n"
        "        $key = \"$command $n\"\n"
        "        if ($choices.ContainsKey($key)) { $candidates = $choices[$key] }\n"
        "        elseif ($folders -contains $key) { $folder = $true }\n"
        "    }\n"
        "    if ($folder) {\n"
        "        Get-ChildItem -Directory -Path \"$wordToComplete*\" -ErrorAction SilentlyContinue | ForEach-Object {\n"
        "            $path = if ($_.FullName.Contains(' ')) { \"'$($_.FullName)'\" } else { $_.FullName }\n"
        "            [System.Management.Automation.CompletionResult]::new($path, $_.Name, 'ProviderContainer', "
        "$_.FullName)\n"
        "        }\n"
        "        return\n"
        "    }\n"
        "    $candidates | Where-Object { $_ -like \"$wordToComplete*\" } | ForEach-Object {\n"
        "        [System.Management.Automation.CompletionResult]::new($_, $_, 'ParameterValue', $_)\n"
        "    }\n"
        "}\n";
    return s;
}

}  // namespace

std::string man_page(const CLI::App& app, std::string_view version)
{
    const CommandDoc top = command_doc(app, app);
    const std::vector<CommandDoc> commands = commands_of(app);
    // The summary starts lower-case after the dash of the NAME line: "Sorts files" gives
    // "zolvane-cli \- sorts files". The DESCRIPTION section uses the description as written.
    std::string summary = app.get_description();
    if (!summary.empty())
        summary.front() = static_cast<char>(std::tolower(static_cast<unsigned char>(summary.front())));

    // .TH takes the title, section 1, an empty date, the source with the version, and the manual's
    // name. The version passes through roff so that it is escaped like any other text.
    std::string page = ".TH ZOLVANE\\-CLI 1 \"\" \"zolvane\\-cli " + roff(version) + "\" \"User Commands\"\n";
    page += ".SH NAME\nzolvane\\-cli \\- " + roff(summary) + "\n";
    page += ".SH SYNOPSIS\n";
    for (std::size_t i = 0; i < commands.size(); ++i) {
        // .br between commands puts each synopsis on its own line without blank space.
        if (i > 0) page += ".br\n";
        page += synopsis_of(commands[i]);
    }
    page += ".SH DESCRIPTION\n" + roff(sentence(app.get_description())) + "\n";
    page += ".PP\nEach command is described below with its options;\n.B zolvane\\-cli\n.I COMMAND\n.B \\-\\-help\n";
    page += "shows the same in the terminal.\n";
    if (!top.options.empty()) {
        page += ".SH OPTIONS\n";
        for (const OptionDoc& option : top.options) write_option(page, option);
    }
    page += ".SH COMMANDS\n";
    for (const CommandDoc& command : commands) {
        page += ".SS \"zolvane\\-cli " + roff(command.name) + "\"\n" + roff(sentence(command.help)) + "\n";
        // Each command lists its positionals first, then its options.
        for (const OptionDoc& positional : command.positionals) write_option(page, positional);
        for (const OptionDoc& option : command.options) write_option(page, option);
    }
    // The EXIT STATUS section appears only when the app has a footer to parse.
    if (const std::string footer = app.get_footer(); !footer.empty()) {
        page += ".SH EXIT STATUS\n" + exit_status(footer);
    }
    // The FILES and SEE ALSO sections are fixed text, not read from the option table.
    page +=
        ".SH FILES\n"
        ".TP\n"
        ".I $XDG_STATE_HOME/zolvane/\n"
        "The state folder, or\n"
        ".I ~/.local/state/zolvane/\n"
        "where XDG_STATE_HOME is not set: the journals of the last runs, which\n"
        ".B undo\n"
        "takes back, shared with the window.\n"
        ".SH SEE ALSO\n"
        ".BR zolvane (1)\n";
    return page;
}

std::string completion_script(const CLI::App& app, Shell shell)
{
    // The program and its commands are read afresh on each call, and the builders only format what
    // they receive.
    const CommandDoc top = command_doc(app, app);
    const std::vector<CommandDoc> commands = commands_of(app);
    switch (shell) {
    case Shell::bash: return bash_script(top, commands);
    case Shell::zsh: return zsh_script(top, commands);
    case Shell::fish: return fish_script(top, commands);
    case Shell::powershell: return powershell_script(top, commands);
    }
    // Reached only for a value outside the four named shells, giving an empty script.
    return {};
}

}  // namespace zolvane::terminal
