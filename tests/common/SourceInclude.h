#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

// One include of a source file, for the tests that read the project's own sources to keep its
// folders in order.
struct SourceInclude
{
    QString name; // as written, without its quotes or angle brackets
    bool quoted = false;

    // The text without its comments: a comment may well name what the code must not.
    static QString withoutComments(QString text)
    {
        static const QRegularExpression block(QStringLiteral(R"(/\*.*?\*/)"),
                                              QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression line(QStringLiteral("//[^\n]*"));
        return text.remove(block).remove(line);
    }

    // Every include in `code` (without comments), in both spellings: the compiler finds "a.h" and
    // <a.h> alike on the project's own paths.
    static QList<SourceInclude> in(const QString &code)
    {
        static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>))re"),
                                                QRegularExpression::MultilineOption);
        QList<SourceInclude> includes;
        for (auto it = include.globalMatch(code); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const bool quoted = match.capturedStart(1) >= 0;
            includes.append({quoted ? match.captured(1) : match.captured(2), quoted});
        }
        return includes;
    }
};
