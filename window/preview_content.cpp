#include "window/preview_content.h"

#include "window/catalogue.h"
#include "window/path_text.h"

namespace zolvane {

QString preview_content(const RenamePlan& plan, const QString& lang)
{
    if (plan.empty()) {
        return _t(lang, "no_files");
    }
    const QString copy_tag = QLatin1Char('[') + _t(lang, "op_copy") + QLatin1String("] ");
    const QString rename_tag = QLatin1Char('[') + _t(lang, "op_rename") + QLatin1String("] ");
    const QLatin1String arrow("  ->  ");

    QString text;
    // Names are mostly short; one reservation saves most regrowth on big folders.
    text.reserve(static_cast<qsizetype>(plan.size()) * 48);
    for (std::size_t k = 0; k < plan.size(); ++k) {
        text += plan.op(k) == "copy" ? copy_tag : rename_tag;
#ifdef _WIN32
        const RenamePlanItem item = plan[k];
        text += name_text(item.src);
        text += arrow;
        text += name_text(item.dst);
#else
        // The names straight from the plan: no path is built for them.
        text += name_text(plan.src_name(k));
        text += arrow;
        text += name_text(plan.dst_name(k));
#endif
        text += QLatin1Char('\n');
    }
    return text;
}

}  // namespace zolvane
