#pragma once

#include <memory>

#include "window/dialogs.h"

class QMessageBox;
class QWidget;

namespace zolvane {

// The system's message boxes and folder chooser, modal to `parent`.
class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent) : _parent(parent) {}

    void show_error(const QString& title, const QString& message) override;
    void show_warning(const QString& title, const QString& message) override;
    void show_info(const QString& title, const QString& message) override;
    [[nodiscard]] bool ask_yes_no(const QString& title, const QString& message) override;
    [[nodiscard]] std::optional<QString> choose_folder() override;

    // The box ask_yes_no shows, built but not yet shown.
    [[nodiscard]] std::unique_ptr<QMessageBox> make_question(const QString& title, const QString& message) const;

private:
    QWidget* _parent;
};

}  // namespace zolvane
