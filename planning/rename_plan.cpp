#include "planning/rename_plan.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <tuple>
#include <vector>

#include "base/joined_name.h"
#include "base/progress_pace.h"
#include "base/text.h"
#include "planning/date_format.h"
#include "planning/mode_table.h"
#include "planning/entry_status.h"
#include "planning/listing.h"
#include "planning/listing_filter.h"
#include "planning/listing_order.h"
#include "planning/name_parts.h"
#include "planning/plan_writer.h"
#include "planning/plan_ways.h"
#include "planning/transforms.h"
#include "planning/unique_path.h"

namespace zolvane::planning {

using base::decimal_text;
using base::decode_text;
using base::encode_text;
using base::TakenTime;
using base::trim;

namespace {

// Every file's moment, read through `dates`, in listing order.
std::vector<TakenTime> _read_moments(const std::filesystem::path& folder, const FolderListing& files,
                                     const DateNaming& dates, const PlanControl& control)
{
    std::vector<TakenTime> moments(files.size());
    if (!dates.read) return moments;
    ProgressPace pace(control.interval);
    for (std::size_t k = 0; k < files.size(); ++k) {
        if (k % 64 == 0) {
            if (control.stop.stop_requested()) throw PlanStopped();
            if (control.progress && pace.due()) control.progress({k, files.size()});
        }
        moments[k] = dates.read(base::joined_name(folder, files.name(k)));
    }
    return moments;
}

// A NUL in the text (a paste can bring one) would cut the path short for
// the system, so every check would answer for another folder.
bool is_folder(const std::filesystem::path& path)
{
    const auto& text = path.native();
    return !text.empty() && text.find(std::filesystem::path::value_type{}) == text.npos &&
           entry_kind(path) == EntryKind::folder;
}

std::string encoded_format(const std::u32string& format)
{
    std::string tail;
    if (!format.empty()) tail.append(1, '.').append(encode_text(format));
    return tail;
}

// Hands each name a mode forms to the writer.
class WriterSink final : public NameSink {
public:
    explicit WriterSink(PlanWriter& writer) : _writer(writer) {}
    void add(std::string_view source, std::string_view name) override { _writer.add(source, name); }

private:
    PlanWriter& _writer;
};

// For a mode whose files keep a name they already bear: every name is
// gathered first, so that the kept names are taken before any other file is
// given a target. Were they taken in turn, a new file could be given the
// numbered form that an older file bears, and the older one moved on.
class KeepingSink final : public NameSink {
public:
    void add(std::string_view source, std::string_view name) override
    {
        _names.push_back({source, _text.size(), name.size()});
        _text.append(name);
    }

    void hand_to(PlanWriter& writer) const
    {
        std::vector<bool> kept(_names.size());
        for (std::size_t k = 0; k < _names.size(); ++k) {
            kept[k] = is_form_of(_names[k].source, name(k));
            if (kept[k]) writer.keep(_names[k].source);
        }
        for (std::size_t k = 0; k < _names.size(); ++k) {
            if (!kept[k]) writer.add(_names[k].source, name(k));
        }
    }

private:
    struct Named {
        std::string_view source;
        std::size_t at;
        std::size_t size;
    };

    [[nodiscard]] std::string_view name(std::size_t k) const
    {
        return std::string_view(_text).substr(_names[k].at, _names[k].size);
    }

    std::vector<Named> _names;
    std::string _text;
};

// The steps every mode shares, then the mode's own name-former. `row` is
// null for a mode that build_rename_plan was given as a text it does not
// know: such settings fail where that mode would first be used.
RenamePlan _plan(const PlanWays& ways, const RenameSettings& settings, const ModeRow* row, const PlanControl& control,
                 NameRule rule)
{
    const std::filesystem::path& folder = settings.folder;
    const std::optional<std::filesystem::path>& output_folder = settings.output_folder;
    if (!is_folder(folder)) throw PlanError(PlanFailure::invalid_folder);
    if (output_folder && !is_folder(*output_folder)) throw PlanError(PlanFailure::invalid_output_folder);
    // A pattern that cannot compile is refused before the folder is read.
    std::optional<NamePattern> pattern;
    if (row && row->fields.old_text && settings.regex) {
        const std::u32string pattern_text = decode_text(settings.old_text);
        if (trim(pattern_text).empty()) throw PlanError(PlanFailure::missing_old_text);
        pattern.emplace(pattern_text, decode_text(settings.new_name), settings.case_sensitive);
    }

    // Renaming in place, the listing can answer for the targets too.
    ListingWays listing_ways = ways.listing;
    listing_ways.sorted_by = settings.order;
    listing_ways.keep_names = ways.check == CheckWay::from_listing && !output_folder;
    const FileFilter filter(settings.files_filter);
    FolderListing files = list_folder(folder, rule, listing_ways, &control);
    keep_filtered(files, filter);
    if (files.size() == 0) return {};

    const std::u32string name_text = decode_text(settings.new_name);
    if (row && row->new_name == NewName::required && trim(name_text).empty()) {
        throw PlanError(PlanFailure::missing_new_name);
    }
    const bool names_by_date = row && row->fields.date_format;
    // Read once here, not once per file.
    const DateFormat date_format(names_by_date ? std::string_view(settings.dates.format) : std::string_view());
    if (names_by_date && !date_format.usable()) throw PlanError(PlanFailure::bad_date_format);

    // The moments are read once, for the order and for the names alike; by
    // the moment taken, equal moments keep the order of their names.
    std::vector<TakenTime> moments;
    const bool by_taken = settings.order == ListingOrder::taken;
    if (by_taken || names_by_date) moments = _read_moments(folder, files, settings.dates, control);
    if (by_taken) reorder_by_taken(files, moments);

    PlanWriter writer(folder, output_folder ? *output_folder : folder, output_folder ? Op::copy : Op::rename, rule,
                      ways.check, files, !output_folder, control);

    const std::u32string format_text = decode_text(settings.new_format);
    const auto formats = _parse_format_list(format_text);
    if (formats && formats->size() < files.size()) {
        throw PlanError(PlanFailure::missing_formats, files.size() - formats->size());
    }
    // Only the formats that are used are encoded.
    FormatTails tails;
    tails.listed = formats.has_value();
    if (formats) {
        tails.each.resize(files.size());
        for (std::size_t k = 0; k < files.size(); ++k) tails.each[k] = encoded_format((*formats)[k]);
    } else {
        tails.all = encoded_format(_normalize_single_format(format_text));
    }

    if (!row) throw PlanError(PlanFailure::unknown_mode);
    const NameJob job{files, settings, name_text, moments, date_format, tails, pattern ? &*pattern : nullptr};
    // A pattern that does not match leaves the name as it is, as the date
    // mode does; a copy into another folder is always made, whatever its name.
    const bool keeps_names = row->same_name == SameName::kept || pattern;
    if (keeps_names && !output_folder) {
        KeepingSink gathered;
        row->former(job, gathered);
        gathered.hand_to(writer);
    } else {
        WriterSink sink(writer);
        row->former(job, sink);
    }
    return std::move(writer).take();
}

Scope _scope_of_text(std::string_view scope)
{
    if (scope == "全部") return Scope::all;
    if (scope == "前面") return Scope::first;
    if (scope == "后面") return Scope::last;
    return Scope::middle;
}

}  // namespace

RenamePlan plan_renames_by(PlanWays ways, const RenameSettings& settings, const PlanControl& control, NameRule rule)
{
    return _plan(ways, settings, find_mode_row(settings.mode), control, rule);
}

}  // namespace zolvane::planning

namespace zolvane {

RenamePlan plan_renames(const RenameSettings& settings, const PlanControl& control, NameRule rule)
{
    return planning::plan_renames_by({}, settings, control, rule);
}

RenamePlan build_rename_plan(const std::filesystem::path& folder, std::string_view mode, std::string_view new_name,
                             std::string_view replace_old, bool case_sensitive, std::string_view scope,
                             std::optional<std::int64_t> scope_chars,
                             const std::optional<std::filesystem::path>& output_folder, std::string_view new_format)
{
    // The modes as the table names them for this entry point.
    const planning::ModeRow* known = planning::find_mode_row(mode);
    RenameSettings settings;
    settings.folder = folder;
    settings.mode = known ? known->mode : Mode::replace_all;
    settings.new_name = new_name;
    settings.old_text = replace_old;
    settings.case_sensitive = case_sensitive;
    settings.scope = planning::_scope_of_text(scope);
    settings.scope_chars = scope_chars;
    settings.output_folder = output_folder;
    settings.new_format = new_format;
    // No date format is given here: the date mode refuses the files.
    settings.dates.format.clear();
    return planning::_plan({}, settings, known, {}, platform_name_rule());
}

}  // namespace zolvane
