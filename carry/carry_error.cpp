/*
 * Gives CarryError its own std::error_category, so a CarryError turns into a std::error_code that
 * carries readable text and is kept apart from the operating system's codes.
 */
#include "carry/carry_error.h"

#include <string>

namespace zolvane {

namespace {

class CarryCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "zolvane.carry"; }
    std::string message(int value) const override
    {
        switch (static_cast<CarryError>(value)) {
        case CarryError::changed_since_run: return "changed since the run; kept";
        case CarryError::original_gone: return "original is gone; the copy was kept";
        case CarryError::original_changed: return "original was changed; the copy was kept";
        case CarryError::not_a_file: return "is no longer a file";
        }
        // A value outside the enum, such as a plain int made into a code, falls through the switch
        // to here.
        return "unknown carrier error";
    }
};

}  // namespace

const std::error_category& carry_category() noexcept
{
    // Error codes compare categories by address, so every CarryError code must share this single
    // instance. It is built once, on first call.
    static const CarryCategory category;
    return category;
}

// Found through argument-dependent lookup when a CarryError becomes a std::error_code.
std::error_code make_error_code(CarryError error) noexcept { return {static_cast<int>(error), carry_category()}; }

}  // namespace zolvane
