#include "planning/mode_table.h"

#include <array>

namespace zolvane::planning {
namespace {

constexpr std::array rows{
    ModeRow{Mode::replace_all,
            "replace_all",
            "mode_replace_all",
            "new_name",
            "完全替换",
            {},
            NewName::required,
            SameName::moved_aside,
            form_replace_all},
    ModeRow{Mode::prefix,
            "prefix",
            "mode_prefix",
            "new_name",
            "前面追加",
            {},
            NewName::required,
            SameName::moved_aside,
            form_prefix},
    ModeRow{Mode::suffix,
            "suffix",
            "mode_suffix",
            "new_name",
            "后面追加",
            {},
            NewName::required,
            SameName::moved_aside,
            form_suffix},
    ModeRow{Mode::partial,
            "partial",
            "mode_partial",
            "new_name",
            "部分替换",
            {.old_text = true},
            NewName::optional,
            SameName::moved_aside,
            form_partial},
    // The text before the date may be left out. A folder named by the date
    // once is named so again: a second plan must leave those files be.
    ModeRow{Mode::date,
            "date",
            "mode_date",
            "date_prefix",
            "拍摄日期",
            {.date_format = true},
            NewName::optional,
            SameName::kept,
            form_date},
    // Only the letters' case changes; a name already in that case stays, so
    // a second plan leaves the folder be.
    ModeRow{Mode::letter_case,
            "letter_case",
            "mode_case",
            "new_name",
            "改变大小写",
            {.letter_case = true},
            NewName::unused,
            SameName::kept,
            form_letter_case},
};

}  // namespace

std::span<const ModeRow> mode_rows() noexcept { return rows; }

const ModeRow* find_mode_row(Mode mode) noexcept
{
    for (const ModeRow& row : rows) {
        if (row.mode == mode) return &row;
    }
    return nullptr;
}

const ModeRow* find_mode_row(std::string_view plan_text) noexcept
{
    for (const ModeRow& row : rows) {
        if (row.plan_text == plan_text) return &row;
    }
    return nullptr;
}

}  // namespace zolvane::planning
