#pragma once

// A name that holds a line break, a tab, an escape and a bell, and what shows whether it
// reached the user on its one line: every text a window draws, every label and button it holds.

#include "PaintedText.h"

#include <QAbstractButton>
#include <QLabel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace NamesShown {

// On one line it reads "Zebu?Quoll?Okapi?Kudu?Ibex".
inline const QString kName = QStringLiteral("Zebu\nQuoll\tOkapi\x1b"
                                            "Kudu\a"
                                            "Ibex");
// What shows that the name arrived, as one line shows it.
inline const QString kOneLine = QStringLiteral("Zebu?Quoll");

// What is wrong with one shown text, empty when nothing: a control character (a line break only
// where the text may have lines of its own, as a message does), or a part of the name standing
// anywhere but after the "?" of the character before it (at the start of a line when the line
// before, lineBefore for a drawn line, wrapped there), or after the ellipsis of a name cut short:
// a line break in the name ran it onto a line of its own.
inline QString fault(const QString &text, bool linesAllowed, const QString &lineBefore = QString())
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && !(linesAllowed && u == u'\n')) || u == 0x7f || (u >= 0x80 && u <= 0x9f) || u == 0x2028
            || u == 0x2029)
            return QStringLiteral("holds the control character U+%1").arg(int(u), 4, 16, QChar(u'0'));
    }
    // A line may wrap after the "?", and the part then starts the next line.
    const auto afterMark = [&](qsizetype at) {
        if (at == 0)
            return lineBefore.endsWith(u'?');
        const QChar before = text.at(at - 1);
        if (before == u'?' || before == u'\u2026')
            return true;
        return before == u'\n' && at >= 2 && text.at(at - 2) == u'?';
    };
    for (const char *part : {"Quoll", "Okapi", "Kudu", "Ibex"}) {
        for (qsizetype at = text.indexOf(QLatin1String(part)); at >= 0;
             at = text.indexOf(QLatin1String(part), at + 1)) {
            if (!afterMark(at))
                return QStringLiteral("shows \"%1\" apart from the start of the name").arg(QLatin1String(part));
        }
    }
    return QString();
}

struct Shown
{
    QString where;
    QString text;
    bool linesAllowed = false;
    QString lineBefore; // the line drawn just before a drawn one
};

// Every text `root` draws where it stands, and those of all its labels (shown or not) and
// buttons. A label may hold a message of several lines; a drawn line, a button and a window's
// title are one line each.
inline QList<Shown> texts(QWidget *root)
{
    QList<Shown> out;
    QString before;
    for (const QString &line : PaintedText::of(root)) {
        out.append({QStringLiteral("drawn"), line, false, before});
        before = line;
    }
    for (QLabel *label : root->findChildren<QLabel *>())
        out.append({QStringLiteral("label ") + label->objectName(), label->text(), true, QString()});
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>())
        out.append({QStringLiteral("button ") + button->objectName(), button->text(), false, QString()});
    out.append({QStringLiteral("window title"), root->windowTitle(), false, QString()});
    return out;
}

// One line for each text that shows the name broken; empty when none does.
inline QStringList faults(const QList<Shown> &shown)
{
    QStringList out;
    for (const Shown &s : shown) {
        const QString why = fault(s.text, s.linesAllowed, s.lineBefore);
        if (!why.isEmpty()) {
            QString quoted = s.text.left(160);
            quoted.replace(u'\n', QStringLiteral("\\n")).replace(u'\t', QStringLiteral("\\t"));
            quoted.replace(u'\x1b', QStringLiteral("\\e")).replace(u'\a', QStringLiteral("\\a"));
            out << s.where + " " + why + ": \"" + quoted + "\"";
        }
    }
    return out;
}

// Whether any of the texts shows the name as one line shows it.
inline bool arrived(const QList<Shown> &shown)
{
    for (const Shown &s : shown)
        if (s.text.contains(kOneLine))
            return true;
    return false;
}

}
