#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QElapsedTimer>
#include <QFrame>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "tests/window/fake_dialogs.h"
#include "window/catalogue.h"
#include "window/zolvane_app.h"

namespace zolvane::testing {

// A folder's path as the window's entries show it.
inline QString text_of(const std::filesystem::path& path)
{
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

// The time of a Run as the question shows it, read off the clock before and
// after the Run: the minute may turn in between.
class RunClock {
public:
    RunClock() : _before(QDateTime::currentDateTime()) {}
    void stop() { _after = QDateTime::currentDateTime(); }
    // Whether `message` is the undo question with one of the two times.
    [[nodiscard]] bool asks(const QString& message, const QString& lang, std::size_t n, const QString& src) const
    {
        for (const QDateTime& at : {_before, _after}) {
            const QString when = QLocale().toString(at, QLocale::ShortFormat);
            if (message == _t(lang, "confirm_undo_msg", {{"n", QString::number(n)}, {"src", src}, {"when", when}})) {
                return true;
            }
        }
        return false;
    }

private:
    QDateTime _before;
    QDateTime _after;
};

// Points the window's state folder below `home`, where each platform looks
// for it: %LOCALAPPDATA%\Zolvane on Windows, $XDG_STATE_HOME/zolvane elsewhere.
inline void use_state_home(const std::filesystem::path& home)
{
#ifdef _WIN32
    _wputenv_s(L"LOCALAPPDATA", home.c_str());
#else
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(home.native()));
#endif
}

// Turns the event loop until the window has read the newest journal, and
// shown what it says, for at most a minute.
inline void wait_for_start_up(const ZolvaneApp& app)
{
    QElapsedTimer clock;
    clock.start();
    while (!app.start_up_done() && clock.elapsed() < 60'000) {
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    EXPECT_TRUE(app.start_up_done()) << "the newest journal was never read";
}

// A shown window built on fake dialogs, driven through its widgets.
class WindowTest : public ::testing::Test {
protected:
    WindowTest()
    {
        // Journals of this test's runs only: each test has a state folder of its own.
        use_state_home(state_home.path());
        app = std::make_unique<ZolvaneApp>(&window, dialogs);
        QFrame* main_frame = widget<QFrame>("main_frame");
        dialogs.pointer_busy = [main_frame] {
            return QGuiApplication::overrideCursor() != nullptr ||
                   (main_frame->testAttribute(Qt::WA_SetCursor) && main_frame->cursor().shape() == Qt::WaitCursor);
        };
        window.show();
        wait_for_start_up(*app);
    }

    template <typename W = QWidget>
    W* widget(const char* name) const
    {
        W* found = window.findChild<W*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // What the drop-down list does when the user picks an entry.
    void pick(const char* combo_name, const QString& text)
    {
        QComboBox* combo = widget<QComboBox>(combo_name);
        const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }

    void type(const char* entry_name, const QString& text) { widget<QLineEdit>(entry_name)->setText(text); }

    // Nested layouts relayout one level per round of posted events.
    static void settle()
    {
        for (int round = 0; round < 4; ++round) {
            QApplication::processEvents();
        }
    }

    // Clicks and, for a command that works in the background, waits until
    // it has ended, its dialogs shown.
    void click(const char* button_name)
    {
        press(button_name);
        wait_until_idle();
    }

    // Clicks and returns at once.
    void press(const char* button_name) { widget<QPushButton>(button_name)->click(); }

    // Turns the event loop until no work goes on, for at most a minute.
    void wait_until_idle()
    {
        QElapsedTimer clock;
        clock.start();
        while (app->busy() && clock.elapsed() < 60'000) {
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        }
        EXPECT_FALSE(app->busy()) << "the work did not end";
    }

    // Picks a mode by its catalogue key, in the window's current language.
    void use_mode(const char* catalogue_key) { pick("mode_combo", _t(lang(), catalogue_key)); }

    // The window's language, as its drop-down shows it.
    QString lang() const { return window.findChild<QComboBox*>(QStringLiteral("lang_combo"))->currentText(); }

    // The settings a Preview would read off the form.
    RenameSettings form_settings() const { return app->form().read(); }

    // The kinds of the dialogs shown so far, in order.
    std::vector<FakeDialogs::Kind> kinds() const
    {
        std::vector<FakeDialogs::Kind> kinds;
        for (const auto& shown : dialogs.shown) {
            kinds.push_back(shown.kind);
        }
        return kinds;
    }

    // The state folder is state_home / "zolvane".
    TempFolder state_home;
    QWidget window;
    FakeDialogs dialogs;
    std::unique_ptr<ZolvaneApp> app;
};

// The window over a folder of 'a.jpg', 'b.txt' and 'c', chosen in its field.
class SampleFolderWindowTest : public WindowTest {
protected:
    SampleFolderWindowTest()
    {
        folder.write("b.txt", "bee");
        folder.write("a.jpg", "ay");
        folder.write("c", "see");
        type("folder_var", text_of(folder.path()));
    }

    QString shown_text() const
    {
        return window.findChild<QPlainTextEdit*>(QStringLiteral("preview_text"))->toPlainText();
    }

    TempFolder folder;
};

}  // namespace zolvane::testing
