#include "window/qt_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace zolvane {

void QtDialogs::show_error(const QString& title, const QString& message)
{
    QMessageBox::critical(parent_, title, message);
}

void QtDialogs::show_warning(const QString& title, const QString& message)
{
    QMessageBox::warning(parent_, title, message);
}

void QtDialogs::show_info(const QString& title, const QString& message)
{
    QMessageBox::information(parent_, title, message);
}

bool QtDialogs::ask_yes_no(const QString& title, const QString& message)
{
    return QMessageBox::question(parent_, title, message, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes)
        == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::choose_folder()
{
    const QString folder = QFileDialog::getExistingDirectory(parent_);
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    return folder;
}

}  // namespace zolvane
