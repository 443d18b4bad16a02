#include "planning/rename_plan.h"

#include <algorithm>
#include <limits>
#include <tuple>
#include <vector>

#include "planning/date_format.h"
#include "planning/mode_table.h"
#include "planning/entry_status.h"
#include "planning/listing.h"
#include "planning/plan_ways.h"
#include "base/progress_pace.h"
#include "base/text.h"
#include "planning/transforms.h"
#include "planning/unique_path.h"
#include "base/windows_path.h"

namespace zolvane::planning {
namespace {

bool _earlier(const TakenTime& a, const TakenTime& b)
{
    return std::tie(a.year, a.month, a.day, a.hour, a.minute, a.second, a.millisecond) <
           std::tie(b.year, b.month, b.day, b.hour, b.minute, b.second, b.millisecond);
}

std::filesystem::path _file_path(const std::filesystem::path& folder, std::string_view name)
{
#ifdef _WIN32
    return joined_name(folder, name);
#else
    return folder / std::filesystem::path(std::string(name));
#endif
}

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
        moments[k] = dates.read(_file_path(folder, files.name(k)));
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

// A computed name is joined to the target folder as it stands, so one that
// is empty, "." or "..", or holds a separator, would plan a file onto the
// folder itself or into another folder. Such a name fails the plan. The
// bytes of a separator or NUL never occur inside the UTF-8 of another
// character, so the name's bytes tell as much as its code points.
bool is_safe_name(std::string_view name)
{
    if (name.empty() || name == "." || name == "..") return false;
#ifdef _WIN32
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
#else
    return name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
#endif
}

std::string encoded_format(const std::u32string& format)
{
    std::string tail;
    if (!format.empty()) tail.append(1, '.').append(encode_text(format));
    return tail;
}

// Gives every computed name a target that is free on disk and in this plan.
// Names are worked on as bytes: decoding text and encoding it again gives
// back the same bytes, so only the transforms that look at characters
// decode the name.
class PlanWriter {
public:
    PlanWriter(const std::filesystem::path& source_folder, const std::filesystem::path& target_folder, Op op,
               NameRule rule, CheckWay check, const FolderListing& listing, bool in_place, const PlanControl& control)
        : _target(target_folder, check, in_place && listing.listed_names() ? &*listing.listed_names() : nullptr),
          _control(control), _pace(control.interval), _total(listing.size()), _occupied(rule)
    {
        _plan.reserve(listing.size(), 2 * listing.name_bytes() + 16 * listing.size());
        _occupied.reserve(listing.size(), listing.name_bytes() + 16 * listing.size());
        if (in_place) _occupied.set_folder_entries(listing.entries());
#ifndef _WIN32
        _src_folder = _plan.folder_id((source_folder / std::filesystem::path()).native());
        _dst_folder = _plan.folder_id((target_folder / std::filesystem::path()).native());
#else
        _source_folder = source_folder;
#endif
        _op = op;
    }

    // Each item is settled one call later: the lookups of its name among the
    // targets given out and the names listed then find their places already
    // loaded, fetched while the item before it was settled.
    void add(std::string_view source, std::string_view name)
    {
        // Looked at every so many files: a stop, and whether a report is due.
        if (++_added % 256 == 0) step();
        const HashedName coming(name);
        _occupied.prefetch_name(coming);
        _target.prefetch(coming);
        if (_pending) settle();
        _pending_source = source;
        _pending_name.assign(name);
        _pending_hash = coming.hash;
        _pending = true;
    }

    RenamePlan take() &&
    {
        if (_pending) settle();
        return std::move(_plan);
    }

private:
    void step()
    {
        if (_control.stop.stop_requested()) throw PlanStopped();
        if (_control.progress && _pace.due()) _control.progress({_added, _total});
    }

    void settle()
    {
        _pending = false;
        const std::string_view source = _pending_source;
        const std::string_view name = _pending_name;
        if (!is_safe_name(name)) throw PlanError(PlanFailure::invalid_name, std::string(name));
        const HashedName wanted(name, _pending_hash);
        const std::string target = unique_name(wanted, _target, _occupied);
        _occupied.insert_name(target == name ? wanted : HashedName(target));
#ifndef _WIN32
        _plan.push_names(_src_folder, source, _dst_folder, target, _op);
#else
        _plan.push_back(RenamePlanItem{joined_name(_source_folder, source), _target.path_of(target), _op});
#endif
    }

    TargetFolder _target;
    const PlanControl& _control;
    ProgressPace _pace;
    std::size_t _total;
    std::size_t _added = 0;
    bool _pending = false;
    std::string_view _pending_source;
    std::string _pending_name;
    std::uint64_t _pending_hash = 0;
    OccupiedSet _occupied;
    RenamePlan _plan;
    Op _op = Op::rename;
#ifndef _WIN32
    std::uint32_t _src_folder = 0;
    std::uint32_t _dst_folder = 0;
#else
    std::filesystem::path _source_folder;
#endif
};

// Hands each name a mode forms to the writer.
class WriterSink final : public NameSink {
public:
    explicit WriterSink(PlanWriter& writer) : _writer(writer) {}
    void add(std::string_view source, std::string_view name) override { _writer.add(source, name); }

private:
    PlanWriter& _writer;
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

    // Renaming in place, the listing can answer for the targets too.
    ListingWays listing_ways = ways.listing;
    listing_ways.sorted_by = settings.order;
    listing_ways.keep_names = ways.check == CheckWay::from_listing && !output_folder;
    FolderListing files = list_folder(folder, rule, listing_ways, &control);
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
    if (by_taken) {
        std::vector<std::size_t> positions(files.size());
        for (std::size_t k = 0; k < positions.size(); ++k) positions[k] = k;
        std::stable_sort(positions.begin(), positions.end(),
                         [&](std::size_t a, std::size_t b) { return _earlier(moments[a], moments[b]); });
        files.reorder(positions);
        std::vector<TakenTime> sorted;
        sorted.reserve(moments.size());
        for (const std::size_t k : positions) sorted.push_back(moments[k]);
        moments = std::move(sorted);
    }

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
    WriterSink sink(writer);
    row->former({files, settings, name_text, moments, date_format, tails}, sink);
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
