/*
 * Converts between the window's QString texts and std::filesystem paths, through wide strings on
 * Windows and Qt's file-name encoding elsewhere. It also shortens long display texts by cutting
 * out their middle.
 */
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

QString path_text(const std::filesystem::path& path)
{
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    const std::string& bytes = path.native();
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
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

QString utf8_text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString system_text(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString elided_middle(const QString& text)
{
    if (text.size() <= dialog_text_limit) {
        return text;
    }
    // Both ends keep whole characters: no surrogate pair is cut in two.
    qsizetype head = dialog_text_limit / 2;
    // The head keeps half the limit and the tail keeps the rest less one unit for the ellipsis.
    // With the limit of 512, a 1000-unit text keeps units 0 to 255 and 745 to 999, so the result
    // is 512 units.
    qsizetype tail_start = text.size() - (dialog_text_limit - head - 1);
    // Stepping the head back or the tail start forward only shortens the result, so it never goes
    // past the limit.
    if (text.at(head - 1).isHighSurrogate()) {
        --head;
    }
    if (text.at(tail_start).isLowSurrogate()) {
        ++tail_start;
    }
    return text.left(head) + QChar(0x2026) + text.mid(tail_start);
}

}  // namespace zolvane
