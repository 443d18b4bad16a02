/*
 * Wraps the faces summary texts for the window: each maps the language name through language_of
 * and turns the result into a QString.
 */
#include "window/run_summary.h"

#include "window/catalogue.h"
#include "window/path_text.h"

namespace zolvane {

QString partial_fail_message(const RunReport& report, const QString& lang)
{
    return utf8_text(faces::partial_fail_message(report, language_of(lang)));
}

QString stopped_message(const RunReport& report, std::size_t total, const QString& lang)
{
    return utf8_text(faces::stopped_message(report, total, language_of(lang)));
}

}  // namespace zolvane
