#include "../ViewTesting.h"
#include "State/AppState.h"
#include "State/Navigator.h"
#include "TestHome.h"

#include <QSignalSpy>
#include <QtTest>

using S = Screen;

class tst_Navigator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void handsOverOnlyARealLocalFolder_data();
    void handsOverOnlyARealLocalFolder();
    void theScreenIsShownBeforeItHearsOfTheFolder();

private:
    TestHome m_home;
};

void tst_Navigator::init()
{
    ViewTesting::forgetConfiguration(m_home);
}

// What the storage browser may hand to the organiser: a folder that is really there, in the
// place shown. A link is refused even when it leads to a folder, inside the home folder or
// outside it: the organiser would sort the files of wherever the link leads.
void tst_Navigator::handsOverOnlyARealLocalFolder_data()
{
    QTest::addColumn<QString>("given");    // a path below the home folder, or a URL when it has "://"
    QTest::addColumn<QString>("received"); // the folder handed over; empty when refused

    QTest::newRow("a real folder") << "Downloads"
                                   << "Downloads";
    QTest::newRow("spelled with a final slash and a detour") << "Downloads/../Downloads/"
                                                             << "Downloads";
    QTest::newRow("a folder below a linked folder") << "linked-home/Downloads"
                                                    << "linked-home/Downloads";
    QTest::newRow("a file") << "Downloads/notes.txt"
                            << "";
    QTest::newRow("a missing path") << "Nowhere"
                                    << "";
    QTest::newRow("a link to a folder outside") << "to-outside"
                                                << "";
    QTest::newRow("a link to a folder inside") << "to-downloads"
                                               << "";
    QTest::newRow("a relative path") << "relative://Downloads"
                                     << "";
    QTest::newRow("not a local file") << "https://example.org/Downloads"
                                      << "";
    QTest::newRow("nothing") << ""
                             << "";
}

void tst_Navigator::handsOverOnlyARealLocalFolder()
{
    QFETCH(QString, given);
    QFETCH(QString, received);
    QTemporaryDir outside;
    const QString home = m_home.path();
    QVERIFY(TestFiles::write(home + "/Downloads/notes.txt", "x"));
    QFile::remove(home + "/to-outside");
    QFile::remove(home + "/to-downloads");
    QFile::remove(home + "/linked-home");
    QVERIFY(QFile::link(outside.path(), home + "/to-outside"));
    QVERIFY(QFile::link(home + "/Downloads", home + "/to-downloads"));
    QVERIFY(QFile::link(home, home + "/linked-home"));

    QUrl url;
    if (given.startsWith("relative://"))
        url = QUrl::fromLocalFile(given.mid(QString("relative://").size()));
    else if (given.contains("://"))
        url = QUrl(given);
    else if (!given.isEmpty())
        url = QUrl::fromLocalFile(home + "/" + given);

    AppState state;
    state.navigator()->open(S::storageBrowser);
    QSignalSpy handed(state.navigator(), &Navigator::folderHandedOver);
    const bool accepted = state.navigator()->openWithFolder(S::organizer, url);

    QCOMPARE(accepted, !received.isEmpty());
    if (received.isEmpty()) {
        QCOMPARE(state.selectedScreen(), std::optional<S>(S::storageBrowser));
        QCOMPARE(handed.size(), 0);
        return;
    }
    QCOMPARE(state.selectedScreen(), std::optional<S>(S::organizer));
    QCOMPARE(handed.size(), 1);
    QCOMPARE(handed.first().at(0).value<S>(), S::organizer);
    QCOMPARE(handed.first().at(1).toUrl(), QUrl::fromLocalFile(home + "/" + received));
}

// A screen that listens from the moment it is built hears of a folder handed to it: the screen
// is selected (and built) first, the folder announced after.
void tst_Navigator::theScreenIsShownBeforeItHearsOfTheFolder()
{
    QVERIFY(TestFiles::makeDir(m_home.path() + "/Desktop"));
    AppState state;
    QStringList heard;
    std::unique_ptr<QObject> organiser;
    connect(&state, &AppState::selectedScreenChanged, this, [&] {
        if (state.selectedScreen() != S::organizer)
            return;
        organiser = std::make_unique<QObject>();
        connect(state.navigator(), &Navigator::folderHandedOver, organiser.get(), [&](S screen, const QUrl &folder) {
            if (screen == S::organizer)
                heard << folder.toLocalFile();
        });
    });
    QVERIFY(state.navigator()->openWithFolder(S::organizer, QUrl::fromLocalFile(m_home.path() + "/Desktop")));
    QCOMPARE(heard, QStringList{m_home.path() + "/Desktop"});
}

QTEST_MAIN(tst_Navigator)
#include "tst_Navigator.moc"
