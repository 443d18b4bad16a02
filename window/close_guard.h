#pragma once

#include <functional>

#include <QObject>

class QEvent;

namespace zolvane {

// Hands a window's close to a judge that may refuse it: installed as an
// event filter on the window, it drops the close event whenever `allow`
// says no.
class CloseGuard final : public QObject {
public:
    CloseGuard(QObject* owner, std::function<bool()> allow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool()> _allow;
};

}  // namespace zolvane
