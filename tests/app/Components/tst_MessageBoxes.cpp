#include "Components/MessageBoxes.h"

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

QTEST_MAIN(tst_MessageBoxes)
#include "tst_MessageBoxes.moc"
