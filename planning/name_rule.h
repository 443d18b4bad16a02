#pragma once

namespace zolvane {

// How two names in one folder are compared and ordered: exactly, or after
// lower-casing both as Windows does.
enum class NameRule { exact, lower_cased };

[[nodiscard]] constexpr NameRule platform_name_rule() noexcept
{
#ifdef _WIN32
    return NameRule::lower_cased;
#else
    return NameRule::exact;
#endif
}

}  // namespace zolvane
