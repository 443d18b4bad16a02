#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QByteArrayView>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QWidget>

#include "window/qt_dialogs.h"
#include "window/zolvane_app.h"

namespace {

QtMessageHandler qt_handler = nullptr;
QString last_display_warning;

// Without a display Qt ends the process from inside QApplication's
// constructor with a fatal message and an abort. The user gets one line
// instead, naming the display problem Qt warned about just before.
void startup_message_handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        QString reason = last_display_warning;
        if (reason.isEmpty()) {
            reason = message.section(QLatin1Char('\n'), 0, 0);
        }
        const QByteArray line = (QStringLiteral("GUI启动失败：") + reason.trimmed() + QLatin1Char('\n')).toUtf8();
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
        std::fflush(stdout);
        // Qt is half built at this point; leave without running its destructors.
        std::_Exit(1);
    }
    if (type == QtWarningMsg && context.category != nullptr && QByteArrayView(context.category).startsWith("qt.qpa")) {
        last_display_warning = message;
    }
    qt_handler(type, context, message);
}

void choose_style()
{
#if defined(Q_OS_WIN)
    QApplication::setStyle(QStringLiteral("windowsvista"));
#elif defined(Q_OS_MACOS)
    QApplication::setStyle(QStringLiteral("macOS"));
#endif
    // Elsewhere the toolkit's default; a style that cannot be made is ignored
    // (setStyle then returns null and changes nothing).
}

void choose_font()
{
#if defined(Q_OS_WIN)
    // The window starts in Chinese, and an English Windows gives programs a
    // UI font without Chinese characters. The system's Chinese UI font, then
    // its older forms as Windows itself falls back, then the system's own
    // font; the size stays the system's.
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Microsoft YaHei UI"), QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun"),
                      font.family()});
    QApplication::setFont(font);
#endif
}

}  // namespace

int main(int argc, char* argv[])
{
    // The program reads no command line: Qt sees only the program's name.
    static char fallback_name[] = "zolvane";
    char* program_name[] = {argc > 0 && argv[0] != nullptr ? argv[0] : fallback_name, nullptr};
    int qt_argc = 1;

    qt_handler = qInstallMessageHandler(startup_message_handler);
    QApplication app(qt_argc, program_name);
    // Lets the desktop match the window to its installed entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.zolvane.Zolvane"));
    QWidget window;
    qInstallMessageHandler(qt_handler);

    choose_style();
    choose_font();
    zolvane::QtDialogs dialogs(&window);
    zolvane::ZolvaneApp zolvane_app(&window, dialogs);
    window.show();
    return QApplication::exec();
}
