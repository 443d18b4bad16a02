/*
 * Sends drag-enter, drag-move and drop events to the folder and output-folder entries and checks
 * what each drop leaves. A single local folder, or the folder of a single local file, replaces the
 * entry's text in native separators. A missing path, several URLs, a remote address or plain text
 * is refused and leaves the text as it was. After every drop, the form's text variable must match
 * the entry, and the held plan, the preview lines and the dialog list must be untouched.
 */
#include <filesystem>
#include <functional>

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>

#include "tests/support/temp_folder.h"
#include "tests/window/window_fixture.h"

namespace zolvane::testing {
namespace {

using FolderDrop = WindowTest;

// What a file manager's drag delivers: entering the entry, then the drop.
// True when both were taken.
bool drop_onto(QLineEdit* entry, const QMimeData& data)
{
    // All three events are aimed at the entry's centre, inside its bounds.
    const QPoint at = entry->rect().center();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(entry, &enter);
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(entry, &move);
    QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(entry, &drop);
    // All three events must agree, so an entry that accepts the enter but refuses the drop, or the
    // reverse, fails here.
    EXPECT_EQ(enter.isAccepted(), drop.isAccepted());
    EXPECT_EQ(move.isAccepted(), drop.isAccepted());
    return drop.isAccepted();
}

TEST_F(FolderDrop, FolderOrFilesFolderReplacesTheEntryAndAnythingElseIsRefused)
{
    // The subfolder has a non-ASCII name with a space, so the path must survive the URL round
    // trip.
    TempFolder files{file("a.jpg"), file("b.jpg"), subfolder("相册 2024"), file("相册 2024/c.jpg")};
    const QString base = text_of(files.path());
    type("folder_var", base);
    pick("mode_combo", "前面追加");
    type("new_name_var", "2024_");
    // A preview is built first, so the checks below can show that a drop neither drops nor redoes
    // it.
    click("preview_btn");
    const RenamePlan plan = app->held_plan();
    const QString lines = widget<QPlainTextEdit>("preview_text")->toPlainText();
    ASSERT_FALSE(plan.empty());

    // Makes a QMimeData carrying each path as a local-file URL, as a file manager's drag would.
    const auto urls = [](std::initializer_list<QString> paths) {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> list;
        for (const QString& path : paths) {
            list << QUrl::fromLocalFile(path);
        }
        data->setUrls(list);
        return data;
    };
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QMimeData>()> data;
        QString gives;  // empty: refused
    };
    const Case cases[] = {
        {"folder", [&] { return urls({base + "/相册 2024"}); }, base + "/相册 2024"},
        {"folder with a closing slash", [&] { return urls({base + "/相册 2024/"}); }, base + "/相册 2024"},
        {"file", [&] { return urls({base + "/相册 2024/c.jpg"}); }, base + "/相册 2024"},
        {"file at the top", [&] { return urls({base + "/a.jpg"}); }, base},
        {"path that is not there", [&] { return urls({base + "/gone"}); }, {}},
        {"two folders",
         [&] {
             return urls({base, base + "/相册 2024"});
         },
         {}},
        {"remote address",
         [&] {
             auto data = std::make_unique<QMimeData>();
             data->setUrls({QUrl(QStringLiteral("https://zolvane.example/photos/"))});
             return data;
         },
         {}},
        // Text, even a folder's path, would otherwise be typed in at the pointer.
        {"text",
         [&] {
             auto data = std::make_unique<QMimeData>();
             data->setText(base);
             return data;
         },
         {}},
    };
    // Both folder entries follow the same rules for drops.
    for (const char* entry_name : {"folder_var", "output_folder_var"}) {
        QLineEdit* entry = widget<QLineEdit>(entry_name);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(entry_name) + ": " + c.name);
            // The output entry starts with hand-typed text, so a refused drop can be seen to leave
            // it alone.
            const QString before = entry_name == std::string("folder_var") ? base : QStringLiteral("typed by hand");
            entry->setText(before);
            const auto data = c.data();
            const bool taken = drop_onto(entry, *data);
            EXPECT_EQ(taken, !c.gives.isEmpty());
            // As the system writes paths: with '\' on Windows.
            EXPECT_EQ(entry->text(), taken ? QDir::toNativeSeparators(c.gives) : before);
            // Picks the form variable bound to this entry; it must follow the entry's text after
            // the drop.
            const TextVar& field =
                entry_name == std::string("folder_var") ? app->form().folder_var : app->form().output_folder_var;
            EXPECT_EQ(field.get(), entry->text());
            EXPECT_EQ(app->held_plan(), plan);
            EXPECT_EQ(widget<QPlainTextEdit>("preview_text")->toPlainText(), lines);
            EXPECT_TRUE(dialogs.shown.empty());
        }
    }
}

}  // namespace
}  // namespace zolvane::testing
