#include "Components/StatePage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

StatePage::StatePage(int spacing, Placement placement, QWidget *parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
    , m_placement(placement)
{
    m_column->setSpacing(spacing);
    if (placement == Placement::middle) {
        m_column->addStretch(1);
        m_column->addStretch(1);
    }
}

void StatePage::setMargins(const QMargins &margins)
{
    m_column->setContentsMargins(margins);
}

// Items go before the closing stretch of a page placed in the middle.
int StatePage::insertionPoint() const
{
    return m_placement == Placement::middle ? m_column->count() - 1 : m_column->count();
}

void StatePage::addCentred(QWidget *item)
{
    m_column->insertWidget(insertionPoint(), item, 0, Qt::AlignHCenter);
}

void StatePage::addLine(QLabel *label, int maxWidth)
{
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    if (maxWidth <= 0) {
        m_column->insertWidget(insertionPoint(), label);
        return;
    }
    label->setMaximumWidth(maxWidth);
    // Centred by stretches beside it rather than by the column's alignment: an aligned item gets
    // its preferred size, and a wrapping label's preferred height is that of a width it is not
    // given, which cuts its lines off.
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(label, 1);
    row->addStretch();
    m_column->insertLayout(insertionPoint(), row);
}

void StatePage::addSpacing(int spacing)
{
    m_column->insertSpacing(insertionPoint(), spacing);
}
