/*
 * Consumes a window's close event whenever the judge returns false; all other events pass on to
 * the base filter.
 */
#include "window/close_guard.h"

#include <utility>

#include <QEvent>

namespace zolvane {

CloseGuard::CloseGuard(QObject* owner, std::function<bool()> allow) : QObject(owner), _allow(std::move(allow)) {}

bool CloseGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && !_allow()) {
        // Ignored, so the close counts as refused.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace zolvane
