#pragma once

#include <QLabel>

class QAction;

// The one label for a text that may not fit: a name, a path, a message. It shows the text as
// plain text, never as markup, on one line cut short with an ellipsis (at the end or in the
// middle), or wrapped anywhere onto at most maxLines lines, the last one cut short. A control
// character of the text (a line break in a file name) shows as "?", wrapped or not, unless the
// label keeps the text's line breaks: see setKeepsLineBreaks. However short it is cut, the whole
// text is its tool tip, and "Copy" in its context menu or Ctrl+C (once clicked) copies the
// whole text.
//
// text() is the whole text; what the label shows at its present width is shownText(). Set the
// text through this class: QLabel::setText would show a text without fitting it.
class ElidedLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    explicit ElidedLabel(const QString &text = QString(), Qt::TextElideMode mode = Qt::ElideRight, int maxLines = 1,
                         QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QString shownText() const { return QLabel::text(); }
    Qt::TextElideMode elideMode() const { return m_mode; }
    int maxLines() const { return m_maxLines; }
    // Fits the text anew, as the constructor does: for a label that shows a name at one time and
    // a sentence at another.
    void setFit(Qt::TextElideMode mode, int maxLines);
    // A wrapped message whose own line breaks part its paragraphs (one line per item it lists,
    // a description) keeps them: each starts a new line, and only the other control characters
    // show as "?". A name put into such a message is made one line first (Platform::visibleText),
    // since its line break would look like the message's own. Off by default, and without effect
    // on one line: a name or a path never has a line of its own.
    void setKeepsLineBreaks(bool keep);
    bool keepsLineBreaks() const { return m_keepsLineBreaks; }
    // The context menu's action that copies the whole text; a path names it "Copy Path".
    QAction *copyAction() const { return m_copy; }
    void copyText() const;

    bool hasHeightForWidth() const override { return m_maxLines > 1; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The text as it fits in width: the lines it takes (at most maxLines), each wrapped anywhere
    // a word does not fit, the last cut short with an ellipsis when the text needs more.
    QString fitted(int width, int *lines) const;
    void refit();
    // The alignment and the size policy of one line or of several.
    void placeLines();
    // The text as one line shows it: a line break or a tab in a name would otherwise break the
    // line or push what follows out of its place, so every control character shows as "?".
    QString oneLine() const;
    // The text as the label shows it before it is fitted: one line's text, or the paragraphs of
    // a message that keeps its line breaks.
    QString visible() const;

    QString m_text;
    Qt::TextElideMode m_mode;
    int m_maxLines;
    bool m_keepsLineBreaks = false;
    QAction *m_copy;
};
