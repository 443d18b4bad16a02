#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zolvane {

// One planned operation. `op` is "rename" (move within the folder) or "copy".
struct RenamePlanItem {
    std::filesystem::path src;
    std::filesystem::path dst;
    std::string op;

    friend bool operator==(const RenamePlanItem&, const RenamePlanItem&) = default;
};

using RenamePlan = std::vector<RenamePlanItem>;

}  // namespace zolvane
