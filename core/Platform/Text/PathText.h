#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// Path texts as the platform's file URLs give them; lexical only, the disk is never asked.
namespace Platform {

// `path` without its final slashes; the root folder stays "/".
QString withoutTrailingSlashes(QString path);

// A file URL's path with no final slash except on the root folder.
QString localPath(const QUrl &url);

// The last component of a path that has no final slash; the root folder's is "/".
QString lastPathComponent(const QString &path);

// A name's extension as a path's extension is read: the text after the last ".", empty when
// there is none or the name begins or ends with that ".". Inline: the deep walks ask it of
// every name they meet.
inline QStringView pathExtension(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot + 1);
}

// Whether a name or path as the file system holds it (bytes) comes back unchanged from its text
// form. Paths travel through the program as text, and the text of bytes that are not UTF-8
// stands for other bytes: such a name could be listed, but never opened, moved or recorded
// again, so the upkeep tools leave it out.
bool isFaithfulAsText(const QByteArray &native);

// `name` below `folder` with exactly one slash between; an empty name gives the folder itself.
QString joinedPath(const QString &folder, const QString &name);

// A name or path as it may be shown on one line: every control character (C0, DEL and C1) is
// replaced with "?", so a line break in a file name can neither break the line it stands on nor
// steer a terminal. For showing only; the name itself is kept unchanged everywhere else.
QString visibleText(const QString &text);

// A message as it may be shown: its own line breaks, between its paragraphs, stay, and every
// other control character shows as visibleText shows it. A name inside the message must have
// been made one line (visibleText) before it was put in: its line break would look like the
// message's own.
QString visibleParagraphs(const QString &text);

}
