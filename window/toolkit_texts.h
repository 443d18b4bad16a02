#pragma once

#include <QString>
#include <QStringList>
#include <QTranslator>

namespace zolvane {

// Qt's own texts (the buttons of message boxes, the folder chooser, the
// entries' context menus) in the window's language. Qt ships them as
// qtbase_<locale>.qm; without that file they stay English.
class ToolkitTexts {
public:
    // Where qtbase_zh_CN.qm is looked for, in this order: Qt's translations
    // folder, then beside the executable, where a Windows or macOS bundle
    // keeps it.
    [[nodiscard]] static QStringList default_folders();

    explicit ToolkitTexts(QStringList folders = default_folders());
    ToolkitTexts(const ToolkitTexts&) = delete;
    ToolkitTexts& operator=(const ToolkitTexts&) = delete;

    // Installs the Chinese texts for "中文" and removes them for any other
    // language. Returns whether they are installed afterwards.
    bool follow(const QString& lang);

private:
    QStringList _folders;
    QTranslator _translator;
    bool _loaded = false;
    bool _installed = false;
};

}  // namespace zolvane
