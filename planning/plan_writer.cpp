#include "planning/plan_writer.h"

#include <utility>

#include "base/joined_name.h"
#include "planning/plan_error.h"

namespace zolvane::planning {
namespace {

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

}  // namespace

PlanWriter::PlanWriter(const std::filesystem::path& source_folder, const std::filesystem::path& target_folder, Op op,
                       NameRule rule, CheckWay check, const FolderListing& listing, bool in_place,
                       const PlanControl& control)
    : _target(target_folder, check, in_place && listing.listed_names() ? &*listing.listed_names() : nullptr),
      _control(control), _pace(control.interval), _total(listing.size()), _occupied(rule)
{
    _plan.reserve(listing.size(), 2 * listing.name_bytes() + 16 * listing.size());
    _occupied.reserve(listing.size(), listing.name_bytes() + 16 * listing.size());
    if (in_place) _occupied.set_folder_entries(listing.entries());
    _src_folder = _plan.folder_id(base::folder_head(source_folder));
    _dst_folder = _plan.folder_id(base::folder_head(target_folder));
    _op = op;
}

void PlanWriter::add(std::string_view source, std::string_view name)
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

void PlanWriter::keep(std::string_view name)
{
    if (++_added % 256 == 0) step();
    ++_kept;
    _occupied.insert_name(name);
}

RenamePlan PlanWriter::take() &&
{
    if (_pending) settle();
    _plan.set_unchanged(_kept);
    return std::move(_plan);
}

void PlanWriter::step()
{
    if (_control.stop.stop_requested()) throw PlanStopped();
    if (_control.progress && _pace.due()) _control.progress({_added, _total});
}

void PlanWriter::settle()
{
    _pending = false;
    const std::string_view source = _pending_source;
    const std::string_view name = _pending_name;
    if (!is_safe_name(name)) throw PlanError(PlanFailure::invalid_name, std::string(name));
    const HashedName wanted(name, _pending_hash);
    // Where names are held without regard to case, a new name that differs
    // from the file's own only in case names the file itself: its own name
    // does not make it taken, though another file's target still does.
    const bool case_variant =
        _op == Op::rename && name != source && _occupied.same_name(name, source) && !_occupied.contains_name(wanted);
    const std::string target = case_variant ? std::string(name) : unique_name(wanted, _target, _occupied);
    _occupied.insert_name(target == name ? wanted : HashedName(target));
    _plan.push_names(_src_folder, base::native_name(source), _dst_folder, base::native_name(target), _op);
}

}  // namespace zolvane::planning
