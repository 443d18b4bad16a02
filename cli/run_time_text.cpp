#include "cli/run_time_text.h"

#include <array>
#include <ctime>

namespace zolvane::cli {

std::string run_time_text(std::chrono::system_clock::time_point time)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    // One thread only: the shared buffer of localtime is safe here.
    const std::tm* local = std::localtime(&seconds);
    if (local == nullptr) {
        return {};
    }
    std::array<char, 32> text{};
    const std::size_t written = std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M", local);
    return std::string(text.data(), written);
}

}  // namespace zolvane::cli
