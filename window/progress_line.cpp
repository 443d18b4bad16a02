#include "window/progress_line.h"

#include <QLocale>

#include "window/catalogue.h"
#include "window/path_text.h"

namespace zolvane {

namespace {

// Sizes as the system's file manager shows them: Explorer counts in steps of
// 1024 and calls them KB, MB, GB; the file managers of macOS and of the
// Linux desktops count in steps of 1000.
QString size_text(std::uint64_t bytes, const QString& lang)
{
#ifdef Q_OS_WIN
    constexpr QLocale::DataSizeFormats format = QLocale::DataSizeTraditionalFormat;
#else
    constexpr QLocale::DataSizeFormats format = QLocale::DataSizeSIFormat;
#endif
    const QLocale locale(lang == lang_chinese ? QLocale::Chinese : QLocale::English,
                         lang == lang_chinese ? QLocale::China : QLocale::UnitedStates);
    return locale.formattedDataSize(static_cast<qint64>(bytes), 1, format);
}

}  // namespace

QString progress_line(const WorkProgress& p, bool preview, const QString& lang)
{
    const QString n = QString::number(p.done);
    const QString total = QString::number(p.total);
    if (preview) {
        return _t(lang, "progress_preview", {{"n", n}, {"total", total}});
    }
    QString line = _t(lang, "progress_run", {{"n", n}, {"total", total}});
    if (p.bytes_total > 0) {
        line += QStringLiteral("  ") +
                _t(lang, "progress_bytes",
                   {{"done", size_text(p.bytes_done, lang)}, {"total", size_text(p.bytes_total, lang)}});
    }
    if (!p.current.isEmpty()) {
        line += QStringLiteral("  ") + elided_middle(p.current);
    }
    return line;
}

std::optional<int> progress_value(const WorkProgress& p, bool preview, int steps)
{
    if (p.total == 0 || (preview && p.done == 0)) {
        return std::nullopt;
    }
    const double share = p.bytes_total > 0 ? static_cast<double>(p.bytes_done) / static_cast<double>(p.bytes_total)
                                           : static_cast<double>(p.done) / static_cast<double>(p.total);
    return static_cast<int>(share * steps);
}

}  // namespace zolvane
