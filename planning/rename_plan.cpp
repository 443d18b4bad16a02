#include "planning/rename_plan.h"

#include <algorithm>
#include <limits>

#include "planning/entry_status.h"
#include "planning/listing.h"
#include "planning/name_parts.h"
#include "planning/text.h"
#include "planning/transforms.h"
#include "planning/unique_path.h"

namespace zolvane {
namespace {

using namespace planning;

constexpr std::string_view mode_replace_all = "完全替换";
constexpr std::string_view mode_prefix = "前面追加";
constexpr std::string_view mode_suffix = "后面追加";
constexpr std::string_view mode_partial = "部分替换";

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
// folder itself or into another folder. Such a name fails the plan.
bool is_safe_name(std::u32string_view name)
{
    if (name.empty() || name == U"." || name == U"..") return false;
    for (char32_t c : name) {
        if (c == U'/' || c == U'\0') return false;
#ifdef _WIN32
        if (c == U'\\') return false;
#endif
    }
    return true;
}

// Gives every computed name a target that is free on disk and in this plan.
class PlanWriter {
public:
    PlanWriter(std::filesystem::path target_folder, std::string op, NameRule rule,
               std::size_t size)
        : target_folder_(std::move(target_folder)), op_(std::move(op)), occupied_(rule)
    {
        plan_.reserve(size);
        occupied_.reserve(size);
    }

    // Takes the source over: a plan of a million files holds a million of
    // each path, so no copy is left behind in the listing.
    void add(std::filesystem::path&& source, const std::u32string& name)
    {
        if (!is_safe_name(name)) throw PlanError("invalid_name:" + encode_text(name));
        std::filesystem::path target = _safe_unique_path(join_name(target_folder_, name), occupied_);
        occupied_.insert(target);
        plan_.push_back(RenamePlanItem{std::move(source), std::move(target), op_});
    }

    RenamePlan take() && { return std::move(plan_); }

private:
    std::filesystem::path target_folder_;
    std::string op_;
    OccupiedSet occupied_;
    RenamePlan plan_;
};

}  // namespace

RenamePlan build_rename_plan(const std::filesystem::path& folder, std::string_view mode,
                             std::string_view new_name, std::string_view replace_old,
                             bool case_sensitive, std::string_view scope,
                             std::optional<std::int64_t> scope_chars,
                             const std::optional<std::filesystem::path>& output_folder,
                             std::string_view new_format, NameRule rule)
{
    if (!is_folder(folder)) throw PlanError("invalid_folder");
    if (output_folder && !is_folder(*output_folder)) throw PlanError("invalid_output_folder");

    std::vector<std::filesystem::path> files = _list_visible_files(folder, rule);
    if (files.empty()) return {};

    const std::u32string name_text = decode_text(new_name);
    const bool names_whole_stem = mode == mode_replace_all || mode == mode_prefix || mode == mode_suffix;
    if (names_whole_stem && trim(name_text).empty()) throw PlanError("missing_new_name");

    PlanWriter writer(output_folder ? *output_folder : folder, output_folder ? "copy" : "rename",
                      rule, files.size());

    const std::u32string format_text = decode_text(new_format);
    const auto formats = _parse_format_list(format_text);
    if (formats && formats->size() < files.size()) {
        throw PlanError("missing_formats:" + std::to_string(files.size() - formats->size()));
    }
    const std::u32string single_format =
        formats ? std::u32string() : _normalize_single_format(format_text);
    const auto format_of = [&](std::size_t k) -> const std::u32string& {
        return formats ? (*formats)[k] : single_format;
    };

    if (mode == mode_replace_all) {
        const auto keywords = _parse_keyword_list(name_text);
        if (keywords) {
            if (keywords->size() < files.size()) {
                throw PlanError("missing_keywords:" + std::to_string(files.size() - keywords->size()));
            }
            for (std::size_t k = 0; k < files.size(); ++k) {
                const auto extension = _split_stem_ext(files[k]).second;
                writer.add(std::move(files[k]), _build_output_name((*keywords)[k], extension, format_of(k)));
            }
            return std::move(writer).take();
        }
        const std::u32string base = _normalize_single_keyword(name_text);
        const std::size_t width = files.size() == 1 ? 0 : std::to_string(files.size()).size();
        for (std::size_t k = 0; k < files.size(); ++k) {
            std::u32string stem = base;
            if (width != 0) stem += U'_' + decimal_text(k + 1, width);
            const auto extension = _split_stem_ext(files[k]).second;
            writer.add(std::move(files[k]), _build_output_name(stem, extension, format_of(k)));
        }
        return std::move(writer).take();
    }

    const std::u32string old_text = decode_text(replace_old);
    const std::u32string scope_text = decode_text(scope);
    for (std::size_t k = 0; k < files.size(); ++k) {
        const auto [stem, extension] = _split_stem_ext(files[k]);
        std::u32string new_stem;
        if (mode == mode_prefix) {
            new_stem = name_text + stem;
        } else if (mode == mode_suffix) {
            new_stem = stem + name_text;
        } else if (mode == mode_partial) {
            if (trim(old_text).empty()) throw PlanError("missing_old_text");
            new_stem = _replace_in_scope(stem, old_text, name_text, case_sensitive, scope_text,
                                         scope_chars);
        } else {
            throw PlanError("unknown_mode");
        }
        writer.add(std::move(files[k]), _build_output_name(new_stem, extension, format_of(k)));
    }
    return std::move(writer).take();
}

}  // namespace zolvane
