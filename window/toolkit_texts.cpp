#include "window/toolkit_texts.h"

#include <utility>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>

#include "window/catalogue.h"

namespace zolvane {

QStringList ToolkitTexts::default_folders()
{
    const QString beside = QCoreApplication::applicationDirPath();
    // windeployqt puts the files into translations/ beside the executable; a
    // macOS bundle keeps them among its resources.
    return {QLibraryInfo::path(QLibraryInfo::TranslationsPath), beside, beside + QStringLiteral("/translations"),
            beside + QStringLiteral("/../Resources/translations")};
}

ToolkitTexts::ToolkitTexts(QStringList folders) : _folders(std::move(folders)) {}

bool ToolkitTexts::follow(const QString& lang)
{
    if (lang != lang_chinese) {
        if (_installed) {
            QCoreApplication::removeTranslator(&_translator);
            _installed = false;
        }
        return false;
    }
    if (!_loaded) {
        for (const QString& folder : std::as_const(_folders)) {
            // load() would fall back to qtbase_zh.qm and qtbase.qm; only the
            // file of this one language will do.
            const QString file = folder + QStringLiteral("/qtbase_zh_CN.qm");
            if (!folder.isEmpty() && QFileInfo::exists(file) && _translator.load(file)) {
                _loaded = true;
                break;
            }
        }
    }
    if (_loaded && !_installed) {
        _installed = QCoreApplication::installTranslator(&_translator);
    }
    return _installed;
}

}  // namespace zolvane
