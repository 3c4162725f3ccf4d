#include "Components/MessageBoxes.h"

#include <QLabel>
#include <QMessageBox>
#include <QtTest>

// The core words its reasons for the command line, naming files in straight quotes; the window's
// alerts name them in its own quotes, the same in the title and in the message.
class tst_MessageBoxes : public QObject
{
    Q_OBJECT

private slots:
    void windowQuotes_data();
    void windowQuotes();
    void noticeUsesOneQuoteStyle();
    void longPathStaysReadable_data();
    void longPathStaysReadable();
};

void tst_MessageBoxes::windowQuotes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a reason naming a path")
        << "Cannot write \"/home/u/out.csv\": No space left on device"
        << "Cannot write \u201C/home/u/out.csv\u201D: No space left on device";
    QTest::newRow("two names") << "Cannot rename \"a.json\" to \"b.json\"." << "Cannot rename \u201Ca.json\u201D to \u201Cb.json\u201D.";
    QTest::newRow("at the start and end") << "\"x.bin\"" << "\u201Cx.bin\u201D";
    QTest::newRow("a quote inside a name stays") << "Cannot move \"/tmp/a\"b.txt\" to the Trash: denied"
                                                 << "Cannot move \u201C/tmp/a\"b.txt\u201D to the Trash: denied";
    QTest::newRow("in brackets") << "(\"x\")" << "(\u201Cx\u201D)";
    QTest::newRow("a lone quote stays") << "5\" disk, \"open" << "5\" disk, \"open";
    QTest::newRow("window quotes already") << "\u201Cx.bin\u201D was not moved" << "\u201Cx.bin\u201D was not moved";
    QTest::newRow("no quotes") << "Permission denied" << "Permission denied";
    QTest::newRow("empty") << "" << "";
}

void tst_MessageBoxes::windowQuotes()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(Ui::windowQuotes(text), shown);
}

void tst_MessageBoxes::noticeUsesOneQuoteStyle()
{
    QWidget parent;
    QMessageBox *box = Ui::noticeBox(&parent, QStringLiteral("\u201Cx.bin\u201D was not moved to the Trash."),
                                     QStringLiteral("Cannot move \"/home/u/x.bin\" to the Trash: Permission denied"));
    QCOMPARE(box->text(), QStringLiteral("\u201Cx.bin\u201D was not moved to the Trash."));
    QCOMPARE(box->informativeText(), QStringLiteral("Cannot move \u201C/home/u/x.bin\u201D to the Trash: Permission denied"));
    QVERIFY(!box->informativeText().contains(u'"'));
}

void tst_MessageBoxes::longPathStaysReadable_data()
{
    QTest::addColumn<int>("folderNameLength");
    QTest::addColumn<bool>("wholeOnALine"); // else the whole message is in the tooltip
    QTest::newRow("short path") << 10 << true;
    QTest::newRow("a 110-character folder") << 110 << true;
    QTest::newRow("a path longer than any box") << 400 << false;
}

// A path is one word to the line breaker: the notice grows to show it on one line, up to a width
// that still fits the main window, and past that keeps it whole in the tooltip.
void tst_MessageBoxes::longPathStaysReadable()
{
    QFETCH(int, folderNameLength);
    QFETCH(bool, wholeOnALine);
    const QString path = "/home/u/" + QStringLiteral("\u00C4u\u00DFerstLangerOrdnername").repeated(20).left(folderNameLength);
    const QString message = "Cannot move \u201C" + path + "\u201D to the Trash: it is a folder that is backed up.";
    QWidget parent;
    QMessageBox *box = Ui::noticeBox(&parent, QStringLiteral("Not moved"), message);
    auto *text = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
    QVERIFY(text);
    const int pathWidth = QFontMetrics(text->font()).horizontalAdvance("\u201C" + path + "\u201D");
    QCOMPARE(text->minimumWidth() >= pathWidth, wholeOnALine);
    QVERIFY(text->minimumWidth() <= 800);
    QCOMPARE(text->toolTip().isEmpty(), wholeOnALine);
}

QTEST_MAIN(tst_MessageBoxes)
#include "tst_MessageBoxes.moc"
