#include "Components/MessageBoxes.h"
#include "Services/ActivityStore.h"

#include <QLabel>
#include <QMessageBox>
#include <QtTest>

class tst_MessageBoxes : public QObject
{
    Q_OBJECT

private slots:
    void textsShownAsGiven_data();
    void textsShownAsGiven();
    void controlCharactersShowAsMarks_data();
    void controlCharactersShowAsMarks();
    void longPathStaysReadable_data();
    void longPathStaysReadable();

private:
    // Asks with a confirmation (else tells with a notice) and checks what the box shows.
    static void checkShown(bool asks, const QString &title, const QString &message, const QString &shownTitle,
                           const QString &shownMessage);
};

void tst_MessageBoxes::checkShown(bool asks, const QString &title, const QString &message, const QString &shownTitle,
                                  const QString &shownMessage)
{
    QWidget parent;
    QMessageBox *box = asks ? Ui::confirmationBox(&parent, title, message, QStringLiteral("Move to Trash"))
                            : Ui::noticeBox(&parent, title, message);
    QCOMPARE(box->text(), shownTitle);
    QCOMPARE(box->windowTitle(), shownTitle);
    QCOMPARE(box->informativeText(), shownMessage);
}

void tst_MessageBoxes::textsShownAsGiven_data()
{
    QTest::addColumn<bool>("asks"); // a confirmation, else a notice
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    const QString organise = "Files will be moved into named subfolders inside \"%1\". Moved files can be put back by "
                             "hand; nothing is deleted.";
    QTest::newRow("removing an application") << true << "Remove \"Example\"?"
                                             << "";
    QTest::newRow("removing an application whose name holds a quote") << true << "Remove \"5\" Floppy\"?"
                                                                      << "";
    QTest::newRow("removing an application named by a quote") << true << "Remove \"\"\"?"
                                                              << "";
    QTest::newRow("moving an item to the Trash") << true << "Move \"report.pdf\" to Trash?"
                                                 << "";
    QTest::newRow("moving an item whose name holds quotes") << true << "Move \"say \"hi\".txt\" to Trash?"
                                                            << "";
    QTest::newRow("organising") << true << "Move 2 files into subfolders?" << organise.arg("Downloads");
    QTest::newRow("organising a folder whose name holds a quote")
        << true << "Move 1 file into subfolders?" << organise.arg("Tom's \"best\" (2)");
    QTest::newRow("a reason naming a path") << false << "\"x.bin\" was not moved to the Trash."
                                            << "Cannot move \"/home/u/x.bin\" to the Trash: Permission denied";
    QTest::newRow("a reason naming a path that holds a quote") << false << "\"a\"b.txt\" was not moved to the Trash."
                                                               << "Cannot move \"/tmp/a\"b.txt\" to the Trash: denied";
    QTest::newRow("the activity log not updated")
        << false << "2 files organised"
        << ActivityStore::failureNote(
               "Cannot write \"/home/u/.local/share/Sorvane/activity.json\": No space left on device");
}

// The alerts show their texts as they are given: the names between straight double quotes as
// both programs write them, and whatever a name itself holds, quotes included.
void tst_MessageBoxes::textsShownAsGiven()
{
    QFETCH(bool, asks);
    QFETCH(QString, title);
    QFETCH(QString, message);
    checkShown(asks, title, message, title, message);
}

void tst_MessageBoxes::controlCharactersShowAsMarks_data()
{
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shownTitle");
    QTest::addColumn<QString>("shownMessage");
    QTest::newRow("a line break and a tab in the title's name") << true << "Move \"a\nb\tc\" to Trash?"
                                                                << ""
                                                                << "Move \"a?b?c\" to Trash?"
                                                                << "";
    QTest::newRow("the message's paragraphs stay, an escape does not")
        << false << "2 files could not be moved"
        << "x\x1b[31m.txt: gone\ny\a.txt: gone\n\nNote: kept."
        << "2 files could not be moved"
        << "x?[31m.txt: gone\ny?.txt: gone\n\nNote: kept.";
}

// Title and message never show a control character: the title stays on its line, and the
// message keeps only its own line breaks.
void tst_MessageBoxes::controlCharactersShowAsMarks()
{
    QFETCH(bool, asks);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, shownTitle);
    QFETCH(QString, shownMessage);
    checkShown(asks, title, message, shownTitle, shownMessage);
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
    const QString path = "/home/u/"
                         + QStringLiteral("\u00C4u\u00DFerstLangerOrdnername").repeated(20).left(folderNameLength);
    const QString message = "Cannot move \"" + path + "\" to the Trash: it is a folder that is backed up.";
    QWidget parent;
    QMessageBox *box = Ui::noticeBox(&parent, QStringLiteral("Not moved"), message);
    auto *text = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
    QVERIFY(text);
    const int pathWidth = QFontMetrics(text->font()).horizontalAdvance('"' + path + '"');
    QCOMPARE(text->minimumWidth() >= pathWidth, wholeOnALine);
    QVERIFY(text->minimumWidth() <= 800);
    QCOMPARE(text->toolTip().isEmpty(), wholeOnALine);
}

QTEST_MAIN(tst_MessageBoxes)
#include "tst_MessageBoxes.moc"
