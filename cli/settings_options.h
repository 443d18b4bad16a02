#pragma once

#include <string>

#include "planning/rename_settings.h"

namespace CLI {
class App;
}

namespace zolvane::cli {

// The form's fields as given on the command line: the choices (one of the
// names the option table offers, checked there) and the texts as typed,
// checked as the window checks them when read.
struct SettingsArguments {
    std::string folder;
    std::string mode = "replace-all";
    std::string name;
    std::string old_text;
    bool ignore_case = false;
    bool pattern = false;
    std::string scope = "all";
    std::string scope_chars;
    std::string format;
    std::string copy_to;
    std::string order = "name";
    std::string date_format;
    std::string filter;
    std::string name_case = "lower";
    std::string extension_case = "keep";
};

// The folder and every setting of the form, as options of `command`.
void add_settings_options(CLI::App& command, SettingsArguments& arguments);

// The settings the arguments stand for, with the form's own checks: throws
// PlanError "scope_int" or "scope_negative" for a scope count that is no
// count, as the form does whatever the mode.
[[nodiscard]] RenameSettings read_settings(const SettingsArguments& arguments);

}  // namespace zolvane::cli
