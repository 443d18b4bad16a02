#include "window/busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace zolvane {

BusyCursor::BusyCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor()
{
    lift();
}

void BusyCursor::lift() noexcept
{
    if (up_) {
        up_ = false;
        QGuiApplication::restoreOverrideCursor();
    }
}

}  // namespace zolvane
