#include "Components/ElidedLabel.h"

#include "Components/Ui.h"
#include "Platform/Text/PathText.h"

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

// Where a paragraph's lines start and how long they are, wrapped at width: between words where
// they can, anywhere within a word (a path) where they cannot. An empty paragraph is one empty line.
QList<QPair<int, int>> wrapped(const QString &paragraph, const QFont &font, int width)
{
    QTextLayout layout(paragraph, font);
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
    if (ranges.isEmpty())
        ranges.append({0, 0});
    return ranges;
}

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
    placeLines();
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

void ElidedLabel::placeLines()
{
    if (m_maxLines > 1) {
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    } else {
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
}

void ElidedLabel::setFit(Qt::TextElideMode mode, int maxLines)
{
    maxLines = qMax(1, maxLines);
    if (mode == m_mode && maxLines == m_maxLines)
        return;
    m_mode = mode;
    m_maxLines = maxLines;
    placeLines();
    refit();
    updateGeometry();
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

QString ElidedLabel::visible() const
{
    return m_keepsLineBreaks && m_maxLines > 1 ? Platform::visibleParagraphs(m_text) : oneLine();
}

void ElidedLabel::setKeepsLineBreaks(bool keep)
{
    if (keep == m_keepsLineBreaks)
        return;
    m_keepsLineBreaks = keep;
    refit();
    updateGeometry();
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
    // The breaks are made here, so that a long path without spaces wraps as well as a sentence;
    // a paragraph of its own starts on a new line.
    const QStringList paragraphs = visible().split(u'\n');
    QStringList shown;
    int needed = 0;
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        const QString &paragraph = paragraphs.at(p);
        const QList<QPair<int, int>> ranges = wrapped(paragraph, font(), width);
        needed += int(ranges.size());
        for (qsizetype i = 0; i < ranges.size() && shown.size() < m_maxLines; ++i) {
            QString line = paragraph.mid(ranges.at(i).first, ranges.at(i).second);
            const bool cutShort = shown.size() == m_maxLines - 1
                                  && (i < ranges.size() - 1 || p < paragraphs.size() - 1);
            // The last line that shows says that more follows, in its paragraph or after it.
            if (cutShort) {
                QString rest = paragraph.mid(ranges.at(i).first);
                if (i == ranges.size() - 1)
                    rest.append(u'\u2026');
                line = elided(fm, rest, m_mode, width);
            }
            while (line.endsWith(u' '))
                line.chop(1);
            shown << line;
        }
    }
    if (lines)
        *lines = qMin(qMax(1, needed), m_maxLines);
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
    int advance = 0;
    for (const QString &paragraph : visible().split(u'\n'))
        advance = qMax(advance, fontMetrics().horizontalAdvance(paragraph));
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
