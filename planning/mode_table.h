#pragma once

#include <span>
#include <string_view>

#include "planning/name_formers/name_former.h"
#include "planning/rename_settings.h"

namespace zolvane::planning {

// The rows of the form that a mode shows below the mode line.
struct ModeFields {
    bool old_text = false;     // the old text, its case and its scope
    bool date_format = false;  // the date format: the mode names by the moment taken
    bool letter_case = false;  // the case of the name and of the extension
};

// Whether the mode refuses a blank new name as "missing_new_name"; an
// `unused` one is neither read nor shown.
enum class NewName { required, optional, unused };

// What becomes of a file whose new name is the name it bears: `moved_aside`
// takes that name as any other file's, so the file is given the next free
// numbered form; `kept` leaves the file out of the plan, its name still
// taken. A kept name is the wanted name itself or one of its numbered forms
// 'stem(i)ext', which is what an earlier plan of the same mode gave it.
enum class SameName { moved_aside, kept };

// One mode, as the window offers it and the planner forms its names.
struct ModeRow {
    Mode mode;
    std::string_view key;            // language-neutral
    std::string_view catalogue_key;  // the drop-down's text
    std::string_view new_name_key;   // the new name's label
    std::string_view plan_text;      // the mode as build_rename_plan takes it
    ModeFields fields;
    NewName new_name;
    SameName same_name;
    NameFormer former;
};

// Every mode once, in the drop-down's order.
[[nodiscard]] std::span<const ModeRow> mode_rows() noexcept;
// The row of `mode`; null only for a value that is no Mode.
[[nodiscard]] const ModeRow* find_mode_row(Mode mode) noexcept;
// The row whose plan_text is `text`; null for any other text.
[[nodiscard]] const ModeRow* find_mode_row(std::string_view plan_text) noexcept;

// Each mode's name-former, in planning/name_formers/<key>.cpp.
void form_replace_all(const NameJob& job, NameSink& sink);
void form_prefix(const NameJob& job, NameSink& sink);
void form_suffix(const NameJob& job, NameSink& sink);
void form_partial(const NameJob& job, NameSink& sink);
void form_date(const NameJob& job, NameSink& sink);
void form_letter_case(const NameJob& job, NameSink& sink);

}  // namespace zolvane::planning
