/*
 * Turns the window's drop-down keys into RenameSettings by looking each key up in the tables of
 * mode_keys.h. Only the mode key must match an entry; the scope and the order fall back to
 * defaults.
 */
#include "window/mode_keys.h"

#include "planning/plan_error.h"

namespace zolvane {

RenameSettings keyed_settings(std::string_view mode_key, std::string_view scope_key, std::string_view order_key)
{
    const std::optional<Mode> mode = value_of_key(mode_entries, mode_key);
    if (!mode) {
        throw PlanError(PlanFailure::unknown_mode);
    }
    RenameSettings settings;
    settings.mode = *mode;
    settings.scope = value_of_key(scope_entries, scope_key).value_or(Scope::middle);
    settings.order = value_of_key(order_entries, order_key).value_or(planning::ListingOrder::name);
    return settings;
}

}  // namespace zolvane
