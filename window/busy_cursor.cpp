/*
 * Sets the wait pointer on construction; lift or the destructor restores it, exactly once.
 */
#include "window/busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace zolvane {

BusyCursor::BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

BusyCursor::~BusyCursor() { lift(); }

void BusyCursor::lift() noexcept
{
    // A second restore would pop an override cursor that other code pushed.
    if (_up) {
        _up = false;
        QGuiApplication::restoreOverrideCursor();
    }
}

}  // namespace zolvane
