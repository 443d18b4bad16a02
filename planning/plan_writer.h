#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/plan_item.h"
#include "base/progress_pace.h"
#include "planning/listing.h"
#include "planning/name_rule.h"
#include "planning/plan_control.h"
#include "planning/target_folder.h"
#include "planning/unique_path.h"

namespace zolvane::planning {

// Gives every computed name a target that is free on disk and in this plan.
// Names are worked on as bytes: decoding text and encoding it again gives
// back the same bytes, so only the transforms that look at characters
// decode the name.
class PlanWriter {
public:
    PlanWriter(const std::filesystem::path& source_folder, const std::filesystem::path& target_folder, Op op,
               NameRule rule, CheckWay check, const FolderListing& listing, bool in_place, const PlanControl& control);

    // Each item is settled one call later: the lookups of its name among the
    // targets given out and the names listed then find their places already
    // loaded, fetched while the item before it was settled. Throws PlanError
    // for a name that cannot be a file's name.
    void add(std::string_view source, std::string_view name);
    // A file that keeps its name `name` and has no item; the name stays
    // taken. Called before any add.
    void keep(std::string_view name);

    [[nodiscard]] RenamePlan take() &&;

private:
    void step();
    void settle();

    TargetFolder _target;
    const PlanControl& _control;
    ProgressPace _pace;
    std::size_t _total;
    std::size_t _added = 0;
    std::size_t _kept = 0;
    bool _pending = false;
    std::string_view _pending_source;
    std::string _pending_name;
    std::uint64_t _pending_hash = 0;
    OccupiedSet _occupied;
    RenamePlan _plan;
    Op _op = Op::rename;
    // The folders' texts as the plan keeps them, each once.
    std::uint32_t _src_folder = 0;
    std::uint32_t _dst_folder = 0;
};

}  // namespace zolvane::planning
