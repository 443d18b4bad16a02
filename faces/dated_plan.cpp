/*
 * Plans the renames with a date reader that also records, per file path, where each moment came
 * from. It then uses that record to mark which items of a date-named plan got only the date
 * modified.
 */
#include "faces/dated_plan.h"

#include <filesystem>
#include <unordered_map>

#include "photo_dates/read_taken_time.h"
#include "planning/mode_table.h"

namespace zolvane::faces {

RenamePlan plan_with_dates(const RenameSettings& settings, const PlanControl& control, std::vector<bool>* fell_back)
{
    // Each file's moment is read once; where it came from is kept for the
    // preview's lines.
    std::unordered_map<std::filesystem::path::string_type, base::DateSource> sources;
    RenameSettings dated = settings;
    dated.dates.read = [&sources](const std::filesystem::path& file) {
        const base::TakenTime moment = photo_dates::read_taken_time(file);
        // emplace keeps the first source seen for a path, so a file read twice keeps its first
        // answer.
        sources.emplace(file.native(), moment.source);
        return moment;
    };
    RenamePlan plan = plan_renames(dated, control);
    const planning::ModeRow* mode = planning::find_mode_row(settings.mode);
    // With no fell_back, an unknown mode or a mode without a date format field, fell_back is left
    // as the caller gave it; a file never read counts as false.
    if (fell_back != nullptr && mode != nullptr && mode->fields.date_format) {
        fell_back->assign(plan.size(), false);
        for (std::size_t k = 0; k < plan.size(); ++k) {
            const auto found = sources.find(plan[k].src.native());
            (*fell_back)[k] = found != sources.end() && found->second == base::DateSource::modified;
        }
    }
    return plan;
}

}  // namespace zolvane::faces
