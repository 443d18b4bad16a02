#include "carry/journal/journal_file.h"

namespace zolvane::carry_detail {

std::optional<std::uint64_t> journal_sequence(const JournalFile::Name& name)
{
    // "run-" 16 digits "-" 8 hex digits ".journal": 42 units, all ASCII.
    constexpr std::size_t digits = 16;
    constexpr std::string_view tail = ".journal";
    if (name.size() != 4 + digits + 1 + 8 + tail.size()) {
        return std::nullopt;
    }
    const auto unit = [&name](std::size_t at) { return static_cast<std::uint32_t>(name[at]); };
    const auto is = [&](std::size_t at, std::string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (unit(at + i) != static_cast<unsigned char>(text[i])) {
                return false;
            }
        }
        return true;
    };
    if (!is(0, "run-") || !is(4 + digits, "-") || !is(4 + digits + 9, tail)) {
        return std::nullopt;
    }
    std::uint64_t sequence = 0;
    for (std::size_t i = 4; i < 4 + digits; ++i) {
        if (unit(i) < '0' || unit(i) > '9') {
            return std::nullopt;
        }
        sequence = sequence * 10 + (unit(i) - '0');
    }
    for (std::size_t i = 4 + digits + 1; i < 4 + digits + 9; ++i) {
        const std::uint32_t c = unit(i);
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return std::nullopt;
        }
    }
    return sequence;
}

void remove_journal(const StateFolder& folder, const JournalFile::Name& name)
{
    JournalFile file;
    const std::error_code ec = file.open(folder, name);
    if (ec == std::errc::too_many_symbolic_link_levels ||
        (!ec && !file.lock(JournalFile::Lock::exclusive, JournalFile::Wait::no))) {
        remove_journal_entry(folder, name);
    }
}

}  // namespace zolvane::carry_detail
