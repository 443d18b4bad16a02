#include "window/path_text.h"

#include <QByteArray>
#include <QFile>

namespace zolvane {

std::filesystem::path path_from_text(const QString& text)
{
#ifdef _WIN32
    return std::filesystem::path(text.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(text).toStdString());
#endif
}

QString name_text(const std::filesystem::path& path)
{
#ifdef _WIN32
    return QString::fromStdWString(path.filename().native());
#else
    const std::filesystem::path name = path.filename();
    const std::string& bytes = name.native();
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
#endif
}

#ifndef _WIN32
QString name_text(std::string_view name)
{
    // The bytes are lent to Qt, not copied.
    return QFile::decodeName(QByteArray::fromRawData(name.data(), static_cast<qsizetype>(name.size())));
}
#endif

QString utf8_text(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString system_text(const std::string& text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace zolvane
