#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/taken_time.h"
#include "planning/date_format.h"
#include "planning/listing.h"
#include "planning/name_parts.h"
#include "planning/name_pattern.h"
#include "planning/rename_settings.h"

namespace zolvane::planning {

// What follows each new name's extension: "." and the new format, or nothing.
// One for every file when the formats are a list, else one for all.
struct FormatTails {
    bool listed = false;
    std::vector<std::string> each{};
    std::string all{};

    [[nodiscard]] const std::string& of(std::size_t k) const noexcept { return listed ? each[k] : all; }
};

// What the plan's shared steps have made ready before a mode forms its names:
// the files in their final order, and what the settings say read once.
struct NameJob {
    const FolderListing& files;
    const RenameSettings& settings;
    const std::u32string& new_name;  // the settings' new name, decoded
    // Each file's moment, in the files' order, where the mode names by the
    // date; the format is then usable.
    const std::vector<base::TakenTime>& moments;
    const DateFormat& date_format;
    const FormatTails& formats;
    // The partial mode's pattern, compiled before the folder was listed;
    // null when the text to replace is literal.
    NamePattern* pattern = nullptr;
};

// Takes each file's wanted name, in the files' order; the name's bytes may
// be reused once the call returns.
class NameSink {
public:
    virtual void add(std::string_view source, std::string_view name) = 0;

protected:
    ~NameSink() = default;
};

// Forms every file's wanted name and hands it to the sink. Throws PlanError
// for what only the mode can find wrong in the settings.
using NameFormer = void (*)(const NameJob& job, NameSink& sink);

// For the modes that only put text around a file's stem: `around(name,
// stem)` writes the new name up to the extension into `name`; the extension
// and the new format follow.
template <typename Around>
void form_around_stem(const NameJob& job, NameSink& sink, Around&& around)
{
    std::string name;
    for (std::size_t k = 0; k < job.files.size(); ++k) {
        const std::string_view source = job.files.name(k);
        const auto [stem, extension] = split_stem_ext_bytes(source);
        name.clear();
        around(name, stem);
        name.append(extension).append(job.formats.of(k));
        sink.add(source, name);
    }
}

}  // namespace zolvane::planning
