#pragma once

// Helpers shared by the windowed application's tests.

#include <QString>
#include <QTextDocument>

namespace ViewTesting {

// What a tooltip puts on screen: Qt renders a tooltip that looks like markup as HTML.
inline QString shownToolTip(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument doc;
    doc.setHtml(tip);
    return doc.toPlainText();
}

}
