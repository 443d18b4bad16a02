/*
 * Passes a failure to the shared message builder in the drop-down's language and returns its text
 * as a QString.
 */
#include "window/failure_message.h"

#include "faces/failure_message.h"
#include "window/catalogue.h"
#include "window/path_text.h"

namespace zolvane {

QString failure_message(const QString& lang, const PlanError& failure)
{
    return utf8_text(faces::failure_message(language_of(lang), failure));
}

}  // namespace zolvane
