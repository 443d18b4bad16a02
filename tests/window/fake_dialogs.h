#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QGuiApplication>
#include <QString>

#include "window/dialogs.h"

namespace zolvane::testing {

// Records every dialog the window opens and answers as the test scripted.
class FakeDialogs final : public Dialogs {
public:
    enum class Kind { error, warning, info, question, folder };

    // Whether a busy pointer is up, over the whole program or over the form.
    std::function<bool()> pointer_busy = [] { return QGuiApplication::overrideCursor() != nullptr; };

    struct Shown {
        Kind kind;
        QString title;
        QString message;
        // Whether the busy pointer was still up when the dialog appeared.
        bool busy_cursor = false;
    };

    bool answer_yes = true;
    std::optional<QString> folder_answer;
    std::vector<Shown> shown;

    void show_error(const QString& title, const QString& message) override
    {
        shown.push_back({Kind::error, title, message, pointer_busy()});
    }
    void show_warning(const QString& title, const QString& message) override
    {
        shown.push_back({Kind::warning, title, message, pointer_busy()});
    }
    void show_info(const QString& title, const QString& message) override
    {
        shown.push_back({Kind::info, title, message, pointer_busy()});
    }
    bool ask_yes_no(const QString& title, const QString& message) override
    {
        shown.push_back({Kind::question, title, message, pointer_busy()});
        return answer_yes;
    }
    std::optional<QString> choose_folder() override
    {
        shown.push_back({Kind::folder, {}, {}, pointer_busy()});
        return folder_answer;
    }
};

}  // namespace zolvane::testing
