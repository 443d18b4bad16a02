#include "carry/journal/journal_file.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace zolvane::carry_detail {

std::optional<std::uint64_t> journal_sequence(const JournalFile::Name& name)
{
    // "run-" digits "-" 8 hex digits ".journal", all ASCII. The digits are
    // 16 when written, but a name of any width is read by its value, so
    // that a planted or future one cannot hide the journals written after it.
    constexpr std::string_view head = "run-";
    constexpr std::string_view tail = ".journal";
    constexpr std::size_t random_digits = 8;
    if (name.size() < head.size() + 1 + 1 + random_digits + tail.size()) {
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
    const std::size_t random_at = name.size() - tail.size() - random_digits;
    if (!is(0, head) || !is(random_at - 1, "-") || !is(name.size() - tail.size(), tail)) {
        return std::nullopt;
    }
    std::uint64_t sequence = 0;
    for (std::size_t i = head.size(); i < random_at - 1; ++i) {
        if (unit(i) < '0' || unit(i) > '9') {
            return std::nullopt;
        }
        sequence = sequence * 10 + (unit(i) - '0');
        // Checked at every digit, so the value never wraps.
        if (sequence > largest_journal_sequence) {
            return std::nullopt;
        }
    }
    for (std::size_t i = random_at; i < random_at + random_digits; ++i) {
        const std::uint32_t c = unit(i);
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return std::nullopt;
        }
    }
    return sequence;
}

void sort_newest_first(std::vector<JournalFile::Name>& names)
{
    // By value, not by text, since the widths may differ; the name itself
    // decides between equal numbers.
    std::vector<std::pair<std::uint64_t, JournalFile::Name>> keyed;
    keyed.reserve(names.size());
    for (JournalFile::Name& name : names) {
        const std::uint64_t sequence = journal_sequence(name).value_or(0);
        keyed.emplace_back(sequence, std::move(name));
    }
    std::sort(keyed.begin(), keyed.end(), std::greater<>());
    names.clear();
    for (auto& [sequence, name] : keyed) {
        names.push_back(std::move(name));
    }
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
