#include "window/app_icon.h"

#include <QString>

// The resource lives in a static library: without this call the linker
// leaves it out of the program.
static void init_icon_resource() { Q_INIT_RESOURCE(zolvane_icons); }

namespace zolvane {

QIcon app_icon()
{
    // PNG rather than the SVG itself: Qt reads SVG only through an image
    // plugin that an installation may lack.
    init_icon_resource();
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/%1/example.zolvane.Zolvane.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace zolvane
