#include "window/qt_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace zolvane {

void QtDialogs::show_error(const QString& title, const QString& message)
{
    QMessageBox::critical(_parent, title, message);
}

void QtDialogs::show_warning(const QString& title, const QString& message)
{
    QMessageBox::warning(_parent, title, message);
}

void QtDialogs::show_info(const QString& title, const QString& message)
{
    QMessageBox::information(_parent, title, message);
}

std::unique_ptr<QMessageBox> QtDialogs::make_question(const QString& title, const QString& message) const
{
    // The buttons take their texts now, from the translators installed at
    // this moment.
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, title, message, QMessageBox::Yes | QMessageBox::No,
                                             _parent);
    box->setDefaultButton(QMessageBox::Yes);
    return box;
}

bool QtDialogs::ask_yes_no(const QString& title, const QString& message)
{
    return make_question(title, message)->exec() == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::choose_folder()
{
    const QString folder = QFileDialog::getExistingDirectory(_parent);
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    // Qt's paths use '/'; the field shows the path as the system writes it.
    return QDir::toNativeSeparators(folder);
}

}  // namespace zolvane
