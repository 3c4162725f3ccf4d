#include "Components/StyledListView.h"

StyledListView::StyledListView(const QString &objectName, int topPadding, QWidget *parent) : QListView(parent)
{
    setObjectName(objectName);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QString padding = topPadding > 0 ? QStringLiteral(" padding-top: %1px;").arg(topPadding) : QString();
    setStyleSheet(QStringLiteral("QListView { background: transparent; outline: none;%1 }").arg(padding));
}
