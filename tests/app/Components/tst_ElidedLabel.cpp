/*
 * Tests `ElidedLabel`, which shows a text that may not fit by cutting it with an ellipsis or
 * wrapping it over a capped number of lines. Each test sets a text and a width, shows the label,
 * then checks `shownText()` against the original text: line count, ellipsis, first and last
 * characters, and control characters turned into "?". It also checks that the tooltip and the copy
 * action always carry the whole original text, and that the tooltip window stays within the
 * screen. `kPath`, a long path with no spaces in most of its length, serves as the text that never
 * fits.
 */
#include "Components/ElidedLabel.h"
#include "Components/Ui.h"
#include "Platform/Text/PathText.h"
#include "Platform/Theme.h"

#include "../ViewTesting.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

// The one label for texts that may not fit: how it cuts and wraps, and that copying and the
// tool tip always give the whole text, shown as plain text.
class tst_ElidedLabel : public QObject
{
    Q_OBJECT

private slots:
    // Each check runs once per row of its `_data` slot.
    void fitsItsWidth_data();
    void fitsItsWidth();
    void copiesTheWholeText_data();
    void copiesTheWholeText();
    void tipOfALongTextFitsTheScreen_data();
    void tipOfALongTextFitsTheScreen();
};

namespace {
// Six repeats of a 25-character spaceless name make a path that cannot fit 200 pixels on one line,
// and can only wrap mid-word.
const QString kPath = QStringLiteral("/Volumes/Backup/Sorvane/") + QString("AFolderNameWithoutSpaces_").repeated(6)
                      + QStringLiteral("/Personal Files/report.pdf");
}

void tst_ElidedLabel::fitsItsWidth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<int>("width");
    // -1 means only "more than one line", checked below.
    QTest::addColumn<int>("lines");       // the lines shown
    QTest::addColumn<bool>("cut");        // ends in, or holds, an ellipsis
    QTest::addColumn<QString>("starts");  // what the shown text begins with
    QTest::addColumn<QString>("ends");    // and ends with
    QTest::addColumn<bool>("keepsLines"); // a message whose line breaks part its paragraphs
    QTest::newRow("fits on one line") << "Backups" << int(Qt::ElideRight) << 1 << 300 << 1 << false << "Backups"
                                      << "Backups" << false;
    QTest::newRow("cut at the end") << kPath << int(Qt::ElideRight) << 1 << 200 << 1 << true << "/Volumes"
                                    << "\u2026" << false;
    QTest::newRow("cut in the middle") << kPath << int(Qt::ElideMiddle) << 1 << 200 << 1 << true << "/Volumes"
                                       << "report.pdf" << false;
    QTest::newRow("markup as typed") << "<b>Client &amp; Co</b>" << int(Qt::ElideRight) << 1 << 400 << 1 << false
                                     << "<b>Client"
                                     << "</b>" << false;
    // With up to 64 lines the path wraps whole, with no ellipsis.
    QTest::newRow("path wraps anywhere, whole")
        << kPath << int(Qt::ElideRight) << 64 << 200 << -1 << false << "/Volumes"
        << "report.pdf" << false;
    QTest::newRow("three lines, the last cut") << kPath << int(Qt::ElideRight) << 3 << 150 << 3 << true << "/Volumes"
                                               << "\u2026" << false;
    QTest::newRow("short text on one of many lines")
        << "Backups" << int(Qt::ElideRight) << 4 << 300 << 1 << false << "Backups"
        << "Backups" << false;
    // A control character shows as "?" however the label wraps, unless the text is a message
    // whose own line breaks start its paragraphs.
    QTest::newRow("name with a line break, one line")
        << "Tax\nReturns\t2024" << int(Qt::ElideMiddle) << 1 << 300 << 1 << false << "Tax?Returns?2024"
        << "2024" << false;
    // Besides the line break, an escape control character also becomes "?" in the shown text.
    QTest::newRow("path with a line break, wrapped") << "/Backups/Tax\nReturns/\x1b[2J.pdf" << int(Qt::ElideRight) << 64
                                                     << 300 << 1 << false << "/Backups/Tax?Returns/?[2J"
                                                     << ".pdf" << false;
    QTest::newRow("message keeps its paragraphs")
        << "Two files stayed:\n\"a?b\"\ttoo" << int(Qt::ElideRight) << 4 << 300 << 2 << false << "Two files stayed:"
        << "\"a?b\"?too" << true;
    // Three paragraphs over two lines: the second line ends with an ellipsis because "Three" has
    // no room.
    QTest::newRow("paragraphs past the last line")
        << "One\nTwo\nThree" << int(Qt::ElideRight) << 2 << 300 << 2 << true << "One"
        << "Two\u2026" << true;
}

void tst_ElidedLabel::fitsItsWidth()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(int, maxLines);
    QFETCH(int, width);
    QFETCH(int, lines);
    QFETCH(bool, cut);
    QFETCH(QString, starts);
    QFETCH(QString, ends);
    QFETCH(bool, keepsLines);
    ElidedLabel label(text, Qt::TextElideMode(mode), maxLines);
    label.setKeepsLineBreaks(keepsLines);
    label.setFont(Theme::font(Theme::TextStyle::caption));
    // A label that wraps is sized to its own height-for-width, so the shown lines match the height
    // it asks for.
    label.resize(width, label.hasHeightForWidth() ? label.heightForWidth(width) : label.sizeHint().height());
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QCOMPARE(label.width(), width);
    QCOMPARE(label.text(), text);
    QCOMPARE(label.textFormat(), Qt::PlainText);
    // Shown lines are split on the line breaks the label inserts.
    const QStringList shown = label.shownText().split(u'\n');
    if (lines > 0)
        QCOMPARE(shown.size(), lines);
    else
        QVERIFY(shown.size() > 1);
    for (const QString &line : shown)
        QVERIFY2(label.fontMetrics().horizontalAdvance(line) <= width, qPrintable(line));
    QCOMPARE(label.shownText().contains(u'\u2026'), cut);
    QVERIFY2(label.shownText().startsWith(starts), qPrintable(label.shownText()));
    QVERIFY2(label.shownText().endsWith(ends), qPrintable(label.shownText()));
    // Without a cut, the shown text must be the whole visible form of the text, once line breaks
    // are ignored.
    const QString visible = keepsLines ? Platform::visibleParagraphs(text) : Platform::visibleText(text);
    if (!cut)
        QCOMPARE(QString(label.shownText()).remove(u'\n'), QString(visible).remove(u'\n'));
    // The whole text, as it is, wrapped where it is wider than the screen.
    QCOMPARE(ViewTesting::shownToolTip(label.toolTip()).remove(u'\n'), QString(text).remove(u'\n'));
    // A wrapped label asks for the height of the lines it shows.
    if (maxLines > 1)
        QCOMPARE(label.heightForWidth(width), shown.size() * label.fontMetrics().lineSpacing() + 2);
}

void tst_ElidedLabel::copiesTheWholeText_data()
{
    QTest::addColumn<bool>("selectable");
    QTest::addColumn<bool>("byKey");
    QTest::newRow("menu") << false << false;
    QTest::newRow("Ctrl+C") << false << true;
    QTest::newRow("selectable path, menu") << true << false;
    QTest::newRow("selectable path, Ctrl+C") << true << true;
}

void tst_ElidedLabel::copiesTheWholeText()
{
    QFETCH(bool, selectable);
    QFETCH(bool, byKey);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    ElidedLabel *label = selectable ? Ui::pathLabel(kPath, Theme::TextStyle::caption, 1)
                                    : Ui::elidedLabel(kPath, Theme::TextStyle::caption, Qt::ElideMiddle);
    layout->addWidget(label);
    // At 160 pixels the path is shortened, and the test waits until the ellipsis appears before
    // copying.
    window.resize(160, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(label->shownText().contains(u'\u2026'));
    // The clipboard is cleared first, so any leftover content cannot pass as a copy.
    QGuiApplication::clipboard()->clear();
    if (byKey) {
        // A click 5 pixels in gives the label focus, so Ctrl+C reaches it.
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, label->height() / 2));
        QTRY_VERIFY(label->hasFocus());
        QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
    } else {
        QAction *copy = label->findChild<QAction *>("copyText");
        // The action is attached to the label itself, and its wording depends on the label kind:
        // "Copy Path" for a path label, "Copy" otherwise.
        QVERIFY(label->actions().contains(copy));
        QCOMPARE(copy->text(), selectable ? QString("Copy Path") : QString("Copy"));
        copy->trigger();
    }
    // The copy holds the whole path, not the shortened text.
    QCOMPARE(QGuiApplication::clipboard()->text(), kPath);
}

void tst_ElidedLabel::tipOfALongTextFitsTheScreen_data()
{
    QTest::addColumn<QString>("text");
    // One run of text twice the length of `kPath`, which can only break inside words.
    QTest::newRow("a path without spaces") << kPath + kPath;
    QTest::newRow("words") << QString("a heading of many words ").repeated(20).trimmed();
}

// The tip of a shortened heading shows the whole text within the screen, wrapped: none of it is
// lost past the screen's edge.
void tst_ElidedLabel::tipOfALongTextFitsTheScreen()
{
    QFETCH(QString, text);
    ElidedLabel label(text, Qt::ElideMiddle);
    label.resize(200, label.sizeHint().height());
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    // The tooltip is shown by hand instead of waiting for the pointer to hover.
    QToolTip::showText(label.mapToGlobal(QPoint(5, 5)), label.toolTip(), &label);
    QWidget *tip = nullptr;
    // Qt builds the tip as a top-level widget named "qtooltip_label". The lambda returns the
    // visible one, and the loop retries until it appears.
    QTRY_VERIFY((tip = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "qtooltip_label" && w->isVisible())
                return w;
        return static_cast<QWidget *>(nullptr);
    }()));
    const QRect screen = label.screen()->availableGeometry();
    // The tip fits the screen's available width.
    QVERIFY2(tip->width() <= screen.width(), qPrintable(QString("%1 of %2").arg(tip->width()).arg(screen.width())));
    const QString shown = ViewTesting::shownToolTip(label.toolTip());
    // The tip had to wrap, and removing its breaks restores the whole text.
    QVERIFY(shown.contains(u'\n'));
    QCOMPARE(QString(shown).remove(u'\n'), QString(text).remove(u'\n'));
    // The tip is hidden so the next data row starts without it.
    QToolTip::hideText();
}

QTEST_MAIN(tst_ElidedLabel)
#include "tst_ElidedLabel.moc"
