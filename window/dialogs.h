#pragma once

#include <optional>

#include <QString>

namespace zolvane {

// The modal dialogs the window opens. The window gets one at construction, so
// tests hand in a fake that records and answers.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual void show_error(const QString& title, const QString& message) = 0;
    virtual void show_warning(const QString& title, const QString& message) = 0;
    virtual void show_info(const QString& title, const QString& message) = 0;
    [[nodiscard]] virtual bool ask_yes_no(const QString& title, const QString& message) = 0;
    // The chosen folder, or nothing when the user cancels.
    [[nodiscard]] virtual std::optional<QString> choose_folder() = 0;
};

}  // namespace zolvane
