#include "carry/temporary_name.h"

#include <cstdint>
#include <random>
#include <string>

namespace zolvane::carry_detail {

std::filesystem::path folder_of(const std::filesystem::path& target)
{
    std::filesystem::path folder = target.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

std::filesystem::path temporary_name()
{
    // Unpredictable, so that no one can keep a run busy by guessing the next
    // name; the exclusive create is what keeps a taken one safe.
    std::random_device source;
    const std::uint64_t bits = (std::uint64_t{source()} << 32) ^ source();
    static constexpr char digits[] = "0123456789abcdef";
    std::string name = ".zolvane-";
    for (int shift = 60; shift >= 0; shift -= 4) {
        name += digits[(bits >> shift) & 0xf];
    }
    name += ".part";
    return name;
}

}  // namespace zolvane::carry_detail
