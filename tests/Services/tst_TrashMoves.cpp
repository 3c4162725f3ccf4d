#include "HostileFile.h"
#include "Platform/Folders/Trash.h"
#include "Services/BackupConfigStore.h"
#include "Services/StoredKeptFolders.h"
#include "Services/TrashMoves.h"
#include "TestHome.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

// The one loop both programs move items to the Trash with. Items are listed in the folder "Work"
// of the home folder; "Kept" there is backed up, so it must stay. What happens around the moves
// (a stop, config.json spoilt, an item moved away or replaced by another program) happens just
// before the loop reaches a given item: at the question whether to stop, which is asked there.
class tst_TrashMoves : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void movesItemAfterItem_data();
    void movesItemAfterItem();

private:
    QString work(const QString &name) const { return m_home.filePath("Work/" + name); }
    // Carries out one event ("stop" is the loop's to act on).
    void happen(const QString &event);

    TestHome m_home; // before the shared configuration store is first used
};

void tst_TrashMoves::init()
{
    for (const char *folder : {"Work", "Elsewhere"})
        QDir(m_home.filePath(folder)).removeRecursively();
    QDir(Platform::homeTrashFolder()).removeRecursively();
    QVERIFY(TestFiles::makeDir(m_home.filePath("Elsewhere")));
    QVERIFY(TestFiles::write(work("Kept/notes.txt"), "kept"));
    AppConfiguration configuration;
    configuration.customSources.append(BackupSource(QUuid::createUuid(), QUrl::fromLocalFile(work("Kept")), true));
    QVERIFY(BackupConfigStore::shared().save(configuration));
}

void tst_TrashMoves::cleanup()
{
    QFile::remove(BackupConfigStore::shared().configPath());
}

void tst_TrashMoves::happen(const QString &event)
{
    const QString name = event.section(' ', -1);
    if (event == u"guard lost")
        QVERIFY(HostileFile::place("cut short", BackupConfigStore::shared().configPath()));
    else if (event.startsWith(u"gone "))
        QVERIFY(QDir().rename(work(name), m_home.filePath("Elsewhere/" + name)));
    else if (event.startsWith(u"file in place of ")) {
        QVERIFY(QDir().rename(work(name), m_home.filePath("Elsewhere/" + name)));
        QVERIFY(TestFiles::write(work(name), "not the folder"));
    } else if (event.startsWith(u"link in place of ")) {
        QVERIFY(QDir().rename(work(name), m_home.filePath("Elsewhere/" + name)));
        QVERIFY(HostileFile::makeLink(m_home.filePath("Elsewhere/" + name), work(name)));
    } else
        QVERIFY2(event == u"stop", qPrintable(event));
}

void tst_TrashMoves::movesItemAfterItem_data()
{
    // Items: a path below "Work", a folder when it ends in "/", "+" before it when the items
    // after it depend on it. Events: "<index>: <event>", before the loop reaches that item.
    // Outcomes: one letter per item, m(oved), g(one), f(ailed), -(not tried).
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("outcomes");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<int>("guardLostAt");

    const QStringList three{"a", "b/", "c"};
    QTest::newRow("nothing to move") << QStringList() << QStringList() << "" << false << -1;
    QTest::newRow("every item moves, in order") << three << QStringList() << "mmm" << false << -1;
    QTest::newRow("a stop before the first") << three << QStringList{"0: stop"} << "---" << true << -1;
    QTest::newRow("a stop between two items") << three << QStringList{"1: stop"} << "m--" << true << -1;
    QTest::newRow("a stop before the last") << three << QStringList{"2: stop"} << "mm-" << true << -1;
    QTest::newRow("the guard lost at the start") << three << QStringList{"0: guard lost"} << "---" << false << 0;
    QTest::newRow("the guard lost between two items") << three << QStringList{"2: guard lost"} << "mm-" << false << 2;
    QTest::newRow("a stop asked as the guard is lost")
        << three << QStringList{"1: guard lost", "1: stop"} << "m--" << true << -1;
    QTest::newRow("an item gone") << three << QStringList{"1: gone b"} << "mgm" << false << -1;
    QTest::newRow("the same item twice") << QStringList{"a", "a", "c"} << QStringList() << "mgm" << false << -1;
    QTest::newRow("an item that must stay") << QStringList{"a", "Kept/", "c"} << QStringList() << "mfm" << false << -1;

    // An application and its leftovers: nothing of the rest is tried once the application did
    // not move as it was listed.
    const QStringList app{"+App/", "leftover", "other/"};
    QTest::newRow("depended on, moved") << app << QStringList() << "mmm" << false << -1;
    QTest::newRow("depended on, gone") << app << QStringList{"0: gone App"} << "g--" << false << -1;
    QTest::newRow("depended on, must stay")
        << QStringList{"+Kept/", "leftover"} << QStringList() << "f-" << false << -1;
    QTest::newRow("depended on, a file moved in its place")
        << app << QStringList{"0: file in place of App"} << "m--" << false << -1;
    QTest::newRow("depended on, a link moved in its place")
        << app << QStringList{"0: link in place of App"} << "m--" << false << -1;
    QTest::newRow("depended on, a stop after it is never asked")
        << app << QStringList{"0: gone App", "1: stop"} << "g--" << false << -1;
    QTest::newRow("not depended on, a file moved in its place")
        << QStringList{"a/", "leftover"} << QStringList{"0: file in place of a"} << "mm" << false << -1;
    QTest::newRow("depended on after others moved")
        << QStringList{"a", "+App/", "leftover"} << QStringList{"1: gone App"} << "mg-" << false << -1;
    // An application that is one file: what moves in its place is what was listed, so its
    // leftovers follow; when it does not move, they stay all the same.
    QTest::newRow("depended on as a file, moved")
        << QStringList{"+app", "leftover"} << QStringList() << "mm" << false << -1;
    QTest::newRow("depended on as a file, gone")
        << QStringList{"+app", "leftover"} << QStringList{"0: gone app"} << "g-" << false << -1;
    // An item inside a folder listed before it goes with the folder: no failure, though it is
    // no longer where it was listed.
    QTest::newRow("a folder, then an item inside it")
        << QStringList{"a/", "a/inside"} << QStringList() << "mg" << false << -1;
    QTest::newRow("an item inside a folder, then the folder")
        << QStringList{"a/inside", "a/"} << QStringList() << "mm" << false << -1;
}

void tst_TrashMoves::movesItemAfterItem()
{
    QFETCH(QStringList, items);
    QFETCH(QStringList, events);
    QFETCH(QString, outcomes);
    QFETCH(bool, stopped);
    QFETCH(int, guardLostAt);

    QList<TrashMoves::Item> listed;
    for (QString name : std::as_const(items)) {
        TrashMoves::Item item;
        item.othersDependOnIt = name.startsWith(u'+');
        item.listedAsFolder = name.endsWith(u'/');
        name.remove(u'+');
        if (item.listedAsFolder)
            name.chop(1);
        if (!QFileInfo::exists(work(name)))
            QVERIFY(item.listedAsFolder ? TestFiles::write(work(name + "/inside"), "in")
                                        : TestFiles::write(work(name), "it"));
        item.path = work(name);
        item.within = m_home.filePath("Work");
        listed << item;
    }

    // At each question, what lies in the Trash tells which items were moved before it.
    QList<int> inTrashWhenAsked;
    qsizetype asked = 0;
    StoredKeptFolders kept;
    const TrashMoves::Result result = TrashMoves::run(listed, kept, [&] {
        inTrashWhenAsked << QDir(Platform::homeTrashFilesFolder())
                                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                                .size();
        bool stop = false;
        for (const QString &event : std::as_const(events)) {
            if (event.section(": ", 0, 0).toInt() != asked)
                continue;
            happen(event.section(": ", 1));
            stop = stop || event.endsWith(u"stop");
        }
        ++asked;
        return stop;
    });
    if (QTest::currentTestFailed())
        return;

    const QString letters = QStringLiteral("-mgf");
    QString got;
    for (const TrashMoves::Step &step : result.steps)
        got += letters.at(int(step.outcome));
    QCOMPARE(got, outcomes);
    QCOMPARE(result.stopped, stopped);
    QCOMPARE(result.guardLostAt, qsizetype(guardLostAt));
    QCOMPARE(result.guardLost.isEmpty(), guardLostAt < 0);
    if (guardLostAt >= 0)
        QVERIFY2(result.guardLost.contains("cannot be read"), qPrintable(result.guardLost));
    for (const TrashMoves::Outcome outcome : {TrashMoves::Outcome::notTried, TrashMoves::Outcome::moved,
                                              TrashMoves::Outcome::gone, TrashMoves::Outcome::failed})
        QCOMPARE(result.count(outcome), outcomes.count(letters.at(int(outcome))));

    // Asked before every item tried, and before the one the loop ended at when a stop or the
    // lost guard ended it; items moved one after the other, in the order given.
    const qsizetype tried = outcomes.contains(u'-') ? outcomes.indexOf(u'-') : outcomes.size();
    QCOMPARE(inTrashWhenAsked.size(), tried + (stopped || guardLostAt >= 0 ? 1 : 0));
    for (qsizetype i = 0; i < inTrashWhenAsked.size(); ++i)
        QCOMPARE(inTrashWhenAsked.at(i), outcomes.left(i).count(u'm'));

    // Each item is where its outcome says: a moved one in the Trash and no longer listed, one
    // that failed or was not tried where it was, saying why only when it failed.
    for (qsizetype i = 0; i < listed.size(); ++i) {
        const TrashMoves::Step &step = result.steps.at(i);
        const QChar outcome = outcomes.at(i);
        QCOMPARE(step.reason.isEmpty(), outcome != u'f');
        if (outcome == u'm') {
            QVERIFY2(step.trashed.path.startsWith(Platform::homeTrashFilesFolder() + "/"),
                     qPrintable(step.trashed.path));
            QVERIFY(QFileInfo(step.trashed.path).exists() || QFileInfo(step.trashed.path).isSymLink());
        } else if (outcome != u'g') {
            QVERIFY2(QFileInfo(listed.at(i).path).exists(), qPrintable(listed.at(i).path));
        }
    }
    if (result.steps.value(0).outcome == TrashMoves::Outcome::moved && events.value(0).contains(" in place of "))
        QVERIFY(!result.steps.at(0).trashed.isFolder);
}

QTEST_GUILESS_MAIN(tst_TrashMoves)
#include "tst_TrashMoves.moc"
