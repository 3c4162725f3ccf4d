#include "Components/GroupedRowDelegate.h"

#include "Components/GroupedRows.h"
#include "Platform/Text/PathText.h"
#include "Platform/Theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

GroupedRowDelegate::GroupedRowDelegate(const HeadingSpacing &spacing, QObject *parent)
    : RowDelegate(parent)
    , m_spacing(spacing)
{
}

bool GroupedRowDelegate::isHeading(const QModelIndex &index)
{
    return index.data(GroupedRows::IsHeadingRole).toBool();
}

QFont GroupedRowDelegate::headingFont()
{
    return Theme::font(Theme::TextStyle::caption, QFont::DemiBold);
}

int GroupedRowDelegate::headingHeight(const QModelIndex &index) const
{
    return (index.row() == 0 ? m_spacing.aboveFirst : m_spacing.above) + QFontMetrics(headingFont()).height()
           + m_spacing.below;
}

void GroupedRowDelegate::paintHeading(QPainter *painter, const QRect &row, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(headingFont());
    painter->setPen(Theme::color(Theme::Color::secondaryLabel));
    const int height = QFontMetrics(headingFont()).height();
    const QRect text(row.left() + m_spacing.inset, row.bottom() + 1 - m_spacing.below - height,
                     row.width() - 2 * m_spacing.inset, height);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                      painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    painter->restore();
}

QStringList GroupedRowDelegate::detailLines(const QString &detail, const QFont &font, int width)
{
    if (detail.isEmpty() || width <= 0)
        return {};
    const QFontMetrics fm(font);
    // A line break in a stored detail would hide the lines after it: the detail, and the names
    // in it, stand on their lines as one line would show them.
    QString text = Platform::visibleText(detail);
    // Two lines hold no more characters than the narrowest ones would fill: laying out more
    // only costs time, on every row at every width.
    const int narrowest = qMax(1, qMin(fm.horizontalAdvance(u'.'), fm.horizontalAdvance(u' ')));
    const qsizetype room = 2 * (width / narrowest + 1);
    if (text.size() > room) {
        text.truncate(text.at(room - 1).isHighSurrogate() ? room - 1 : room);
        text.append(u'\u2026');
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == 1) {
            lines << fm.elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}
