/*
 * Turns drags onto a line entry into folder paths and refuses everything else. accept_folder_drops
 * puts a filter in front of the entry that answers every drag and drop itself. The filter asks
 * dropped_folder about each one, and a drop is taken only when that gives a folder.
 */
#include "window/folder_drop.h"

#include <utility>

#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

namespace zolvane {

namespace {

// Stands in front of the entry's own drop handling, which would insert
// dropped text at the pointer.
class FolderDropFilter final : public QObject {
public:
    FolderDropFilter(QLineEdit* entry, std::function<void(const QString&)> take)
        : QObject(entry), _take(std::move(take))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // A QDragEnterEvent is a QDragMoveEvent, so one cast serves both.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (dropped_folder(drag->mimeData())) {
                drag->acceptProposedAction();
            } else {
                drag->ignore();
            }
            // Consumed either way, so the entry's own drop handling never sees the drag.
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (const auto folder = dropped_folder(drop->mimeData())) {
                drop->acceptProposedAction();
                _take(*folder);
            } else {
                drop->ignore();
            }
            return true;
        }
        default: return QObject::eventFilter(watched, event);
        }
    }

private:
    std::function<void(const QString&)> _take;
};

}  // namespace

std::optional<QString> dropped_folder(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls()) {
        return std::nullopt;
    }
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) {
        return std::nullopt;
    }
    // cleanPath folds '..' and doubled separators before the checks.
    const QFileInfo dropped(QDir::cleanPath(urls.front().toLocalFile()));
    // Qt's paths use '/'; the field shows the path as the system writes it.
    if (dropped.isDir()) {
        return QDir::toNativeSeparators(dropped.absoluteFilePath());
    }
    // absolutePath drops the last part, so a file /a/b.txt gives /a.
    if (dropped.exists()) {
        return QDir::toNativeSeparators(dropped.absolutePath());
    }
    return std::nullopt;
}

void accept_folder_drops(QLineEdit* entry, std::function<void(const QString&)> take)
{
    entry->setAcceptDrops(true);
    // Parented to the entry, the filter is deleted along with it.
    entry->installEventFilter(new FolderDropFilter(entry, std::move(take)));
}

}  // namespace zolvane
