#pragma once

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

    struct Shown {
        Kind kind;
        QString title;
        QString message;
        // Whether the busy pointer was still up when the dialog appeared.
        bool busy_cursor = QGuiApplication::overrideCursor() != nullptr;
    };

    bool answer_yes = true;
    std::optional<QString> folder_answer;
    std::vector<Shown> shown;

    void show_error(const QString& title, const QString& message) override
    {
        shown.push_back({Kind::error, title, message});
    }
    void show_warning(const QString& title, const QString& message) override
    {
        shown.push_back({Kind::warning, title, message});
    }
    void show_info(const QString& title, const QString& message) override
    {
        shown.push_back({Kind::info, title, message});
    }
    bool ask_yes_no(const QString& title, const QString& message) override
    {
        shown.push_back({Kind::question, title, message});
        return answer_yes;
    }
    std::optional<QString> choose_folder() override
    {
        shown.push_back({Kind::folder, {}, {}});
        return folder_answer;
    }
};

}  // namespace zolvane::testing
