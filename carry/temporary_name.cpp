/*
 * Makes and recognises the dot-names that a copy is filled under before it takes its final name:
 * ".zolvane-", then sixteen lower-case hex digits drawn from random_device, then ".part".
 * is_temporary_name accepts exactly the shapes that temporary_name can give, so the two must
 * change together.
 */
#include "carry/temporary_name.h"

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace zolvane::carry_detail {

std::filesystem::path folder_of(const std::filesystem::path& target)
{
    std::filesystem::path folder = target.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

namespace {

constexpr std::string_view temporary_head = ".zolvane-";
constexpr std::string_view temporary_tail = ".part";
constexpr std::size_t temporary_digits = 16;

}  // namespace

bool is_temporary_name(const std::filesystem::path::string_type& name) noexcept
{
    // Thirty units in all: 9 + 16 + 5.
    if (name.size() != temporary_head.size() + temporary_digits + temporary_tail.size()) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Widened so that a UTF-16 unit on Windows is compared by its value; a unit above 0xFF
        // never matches.
        const auto c = static_cast<std::uint32_t>(name[i]);
        if (i < temporary_head.size()) {
            if (c != static_cast<unsigned char>(temporary_head[i])) {
                return false;
            }
        } else if (i < temporary_head.size() + temporary_digits) {
            // Upper-case digits are refused, since temporary_name gives only lower case.
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
                return false;
            }
        } else if (c != static_cast<unsigned char>(temporary_tail[i - temporary_head.size() - temporary_digits])) {
            return false;
        }
    }
    return true;
}

std::filesystem::path temporary_name()
{
    // Unpredictable, so that no one can keep a run busy by guessing the next
    // name; the exclusive create is what keeps a taken one safe.
    std::random_device source;
    const std::uint64_t bits = (std::uint64_t{source()} << 32) ^ source();
    static constexpr char digits[] = "0123456789abcdef";
    std::string name(temporary_head);
    // Sixteen nibbles, highest first: bits 0x00000000000000ff give "00000000000000ff".
    for (int shift = 60; shift >= 0; shift -= 4) {
        name += digits[(bits >> shift) & 0xf];
    }
    name += temporary_tail;
    return name;
}

}  // namespace zolvane::carry_detail
