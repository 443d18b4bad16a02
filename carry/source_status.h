#pragma once

#include <filesystem>
#include <optional>
#include <system_error>

#include "base/plan_item.h"
#include "carry/file_identity.h"
#include "carry/move_no_replace.h"

namespace zolvane::carry_detail {

#ifdef _WIN32
// The volume serial number comes with every identity there.
struct VolumeNames {};
#endif

// What the run knows of a rename's source before moving it, besides which
// file it is: whether it could be read, and whether its own name is a link.
struct SourceStatus {
    std::error_code error;
    bool is_link = false;
};

// Whether a journal records the run's sources ahead of each batch.
enum class AheadRecord { none, journal };

// One status read of the source serves the link test and the record: a
// moved file keeps its identity under its new name. On Windows the identity
// is taken only for a journal, which must have it ahead, since the record
// proper is taken under the new name (move_source). `src`: the source's
// text, which on Linux needs no path built.
[[nodiscard]] SourceStatus source_status(const std::filesystem::path::string_type& src, AheadRecord ahead,
                                         VolumeNames& volumes, std::optional<FileIdentity>& identity);

// Moves a rename's source onto its target with move_no_replace, and on
// success gives in `made` the identity the run records of the moved file:
// `ahead`, the source's as source_status read it, or on Windows the one
// taken under the new name.
[[nodiscard]] std::error_code move_source(const RenamePlanItem& item, const std::optional<FileIdentity>& ahead,
                                          FileIdentity& made, const BeforeAside& before_aside);

}  // namespace zolvane::carry_detail
