#include "Components/ElidedLabel.h"

#include "Components/Ui.h"
#include "Platform/PathText.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTextLayout>

namespace {
// A one-line row is a pixel taller than the font: at small sizes an underscore falls below the
// descent and would be cut off at the bottom edge.
int oneLineHeight(const QFontMetrics &fm)
{
    return fm.height() + 1;
}

// A wrapped text grows no wider than this when nothing narrows it.
constexpr int kWidestWrapped = 600;

// The text cut short to width. QFontMetrics may give back a text a few pixels wider than asked
// (it measures the pieces apart); the cut is made again until the text fits.
QString elided(const QFontMetrics &fm, const QString &text, Qt::TextElideMode mode, int width)
{
    QString shown = fm.elidedText(text, mode, width);
    for (int room = width, over = fm.horizontalAdvance(shown) - width; over > 0 && room > 1;
         over = fm.horizontalAdvance(shown) - width) {
        room = qMax(1, room - over);
        shown = fm.elidedText(text, mode, room);
    }
    return shown;
}
}

ElidedLabel::ElidedLabel(const QString &text, Qt::TextElideMode mode, int maxLines, QWidget *parent)
    : QLabel(parent)
    , m_mode(mode)
    , m_maxLines(qMax(1, maxLines))
    , m_copy(new QAction(tr("Copy"), this))
{
    setTextFormat(Qt::PlainText);
    if (m_maxLines > 1) {
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    } else {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // A click lets Ctrl+C reach the label; the Tab key passes it by.
    setFocusPolicy(Qt::ClickFocus);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    m_copy->setObjectName(QStringLiteral("copyText"));
    m_copy->setShortcut(QKeySequence::Copy);
    m_copy->setShortcutContext(Qt::WidgetShortcut);
    connect(m_copy, &QAction::triggered, this, &ElidedLabel::copyText);
    addAction(m_copy);
    setText(text);
}

void ElidedLabel::setText(const QString &text)
{
    m_text = text;
    setToolTip(Ui::plainToolTip(text));
    refit();
    updateGeometry();
}

void ElidedLabel::copyText() const
{
    QGuiApplication::clipboard()->setText(m_text);
}

QString ElidedLabel::oneLine() const
{
    return Platform::visibleText(m_text);
}

QString ElidedLabel::fitted(int width, int *lines) const
{
    width = qMax(1, width);
    const QFontMetrics fm = fontMetrics();
    if (m_maxLines == 1) {
        if (lines)
            *lines = 1;
        return elided(fm, oneLine(), m_mode, width);
    }
    QTextLayout layout(m_text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QPair<int, int>> ranges;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        ranges.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    if (lines)
        *lines = qMin<int>(qMax<qsizetype>(1, ranges.size()), m_maxLines);
    // The breaks are made here, so that a long path without spaces wraps as well as a sentence.
    QStringList shown;
    for (int i = 0; i < ranges.size() && i < m_maxLines; ++i) {
        QString line = m_text.mid(ranges.at(i).first, ranges.at(i).second);
        if (i == m_maxLines - 1 && ranges.size() > m_maxLines)
            line = elided(fm, m_text.mid(ranges.at(i).first), m_mode, width);
        while (line.endsWith(u' '))
            line.chop(1);
        shown << line;
    }
    return shown.join(u'\n');
}

void ElidedLabel::refit()
{
    const QString shown = fitted(contentsRect().width(), nullptr);
    if (shown != QLabel::text())
        QLabel::setText(shown);
}

int ElidedLabel::heightForWidth(int width) const
{
    // The lines are laid out inside the margins, not across the whole label.
    const QMargins margins = contentsMargins();
    if (m_maxLines == 1)
        return oneLineHeight(fontMetrics()) + margins.top() + margins.bottom();
    int lines = 1;
    fitted(width - margins.left() - margins.right(), &lines);
    return lines * fontMetrics().lineSpacing() + 2 + margins.top() + margins.bottom();
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int advance = fontMetrics().horizontalAdvance(m_maxLines == 1 ? oneLine() : m_text);
    if (m_maxLines == 1)
        return {advance + 1 + margins.left() + margins.right(), heightForWidth(0)};
    const int w = qMin(advance + 2, kWidestWrapped) + margins.left() + margins.right();
    return {w, heightForWidth(w)};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    const QMargins margins = contentsMargins();
    if (m_maxLines > 1)
        return {40, fm.lineSpacing()};
    // Room for a few characters either side of the ellipsis.
    const int least = qMin(fm.horizontalAdvance(oneLine()) + 1, fm.horizontalAdvance(QStringLiteral("M\u2026M")) * 2);
    return {least + margins.left() + margins.right(), heightForWidth(0)};
}

bool ElidedLabel::event(QEvent *event)
{
    // Ctrl+C copies the whole text, never the shown lines of a selection.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        event->accept();
        return true;
    }
    return QLabel::event(event);
}

void ElidedLabel::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copyText();
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    refit();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ContentsRectChange) {
        refit();
        updateGeometry();
    }
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    // A selectable text is drawn by the label, which keeps its selection. A one-line row is a
    // pixel taller than its font; QLabel would round the half pixel of its centring the other
    // way, so the row draws its text itself and it stays where it has always stood.
    if (m_maxLines > 1 || (textInteractionFlags() & Qt::TextSelectableByMouse)) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    p.setFont(font());
    p.drawText(contentsRect(), int(alignment()), QLabel::text());
}
