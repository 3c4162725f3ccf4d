/*
 * Lexical helpers for path texts plus two that make names printable; none touches the disk except
 * through the name encoding.
 */
#include "Platform/Text/PathText.h"

#include <QFile>

namespace Platform {

QString withoutTrailingSlashes(QString path)
{
    // The size check keeps a lone "/" as the root, so "//" gives "/".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString localPath(const QUrl &url)
{
    return withoutTrailingSlashes(url.toLocalFile());
}

QString lastPathComponent(const QString &path)
{
    // section would give an empty text for "/", so the root is its own last component.
    if (path == u"/")
        return path;
    return path.section(u'/', -1);
}

bool isFaithfulAsText(const QByteArray &native)
{
    // Decoding then re-encoding must give back the same bytes; bytes that do not survive the round
    // trip fail.
    return QFile::encodeName(QFile::decodeName(native)) == native;
}

QString joinedPath(const QString &folder, const QString &name)
{
    if (name.isEmpty())
        return folder;
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

QString visibleText(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u <= 0x9f))
            c = u'?';
    }
    return out;
}

QString visibleParagraphs(const QString &text)
{
    QString out = visibleText(text);
    // Indexes line up because visibleText swaps one character for one, keeping the length.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\n')
            out[i] = u'\n';
    }
    return out;
}

}
