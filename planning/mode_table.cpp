#include "planning/mode_table.h"

#include <array>

namespace zolvane::planning {
namespace {

constexpr std::array rows{
    ModeRow{Mode::replace_all, "replace_all", "mode_replace_all", "完全替换", {}, NewName::required, form_replace_all},
    ModeRow{Mode::prefix, "prefix", "mode_prefix", "前面追加", {}, NewName::required, form_prefix},
    ModeRow{Mode::suffix, "suffix", "mode_suffix", "后面追加", {}, NewName::required, form_suffix},
    ModeRow{Mode::partial, "partial", "mode_partial", "部分替换", {.old_text = true}, NewName::optional, form_partial},
    // The text before the date may be left out.
    ModeRow{Mode::date, "date", "mode_date", "拍摄日期", {.date_format = true}, NewName::optional, form_date},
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
