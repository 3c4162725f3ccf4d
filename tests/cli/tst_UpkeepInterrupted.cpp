#include "CliFixtures.h"
#include "HostileFile.h"
#include "PtySession.h"
#include "ScopedFileSystemCalls.h"
#include "SorvaneCLI.h"
#include "StdoutCapture.h"
#include "StoppedHolder.h"
#include "TestHome.h"

#include "Models/ActivityEntry.h"
#include "Services/ActivityStore.h"

#include <QDir>
#include <QFileSystemWatcher>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>
#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

Q_DECLARE_METATYPE(StoppedHolder::Lock)

// A clean or an organise that a signal reaches while it moves: the item in hand is moved whole
// or not at all (a Trash record never stands without its item), what moved is recorded once
// and told, and the tool then ends by the signal — or, for Ctrl-C in the menu, goes back to it.
class tst_UpkeepInterrupted : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void signalWhileMoving_data();
    void signalWhileMoving();
    void signalWithinAnItem_data();
    void signalWithinAnItem();
    void configurationChangedWhileMoving_data();
    void configurationChangedWhileMoving();
    void stuckLockHolder_data();
    void stuckLockHolder();

private:
    QString caches() const { return m_home.path() + "/Library/Caches"; }
    QString desktop() const { return m_home.path() + "/Desktop"; }
    QString trash() const { return m_home.dataHome() + "/Trash"; }
    // Where each moved item lands: the Trash, or the category folder of the sorted files.
    QString movedTo(const QString &command) const
    {
        return command == u"clean" ? trash() + "/files" : desktop() + "/Documents";
    }
    static QStringList entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

    TestHome m_home;
};

// Enough items that the moves take a while after the first has landed, yet a run that ends
// before the signal comes still has its outcome checked.
constexpr int kItems = 3000;

void tst_UpkeepInterrupted::initTestCase()
{
    QVERIFY(m_home.isValid());
}

void tst_UpkeepInterrupted::init()
{
    QDir(m_home.path() + "/Library").removeRecursively();
    QDir(desktop()).removeRecursively();
    QDir(trash()).removeRecursively();
    QFile::remove(m_home.sorvaneDataFolder() + "/activity.json");
}

void tst_UpkeepInterrupted::signalWhileMoving_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<int>>("signalNumbers"); // sent together, while the tool is held still
    QTest::addColumn<bool>("fromMenu");
    for (const QString command : {"clean", "organise"}) {
        const QByteArray name = command.toUtf8();
        QTest::newRow(name + ", Ctrl-C") << command << QList<int>{SIGINT} << false;
        QTest::newRow(name + ", kill") << command << QList<int>{SIGTERM} << false;
        QTest::newRow(name + ", terminal closed") << command << QList<int>{SIGHUP} << false;
    }
    // A second signal while the first is being dealt with changes nothing.
    QTest::newRow("clean, terminal closed and kill") << QString("clean") << QList<int>{SIGHUP, SIGTERM} << false;
    QTest::newRow("organise, Ctrl-C and kill") << QString("organise") << QList<int>{SIGINT, SIGTERM} << false;
    // In the menu Ctrl-C stops the command, not the session; a kill ends both.
    QTest::newRow("clean from the menu, Ctrl-C") << QString("clean") << QList<int>{SIGINT} << true;
    QTest::newRow("organise from the menu, kill") << QString("organise") << QList<int>{SIGTERM} << true;
}

void tst_UpkeepInterrupted::signalWhileMoving()
{
    QFETCH(QString, command);
    QFETCH(QList<int>, signalNumbers);
    QFETCH(bool, fromMenu);
    const bool clean = command == u"clean";
    for (int i = 0; i < kItems; ++i) {
        const QString name = QStringLiteral("item%1").arg(i, 4, 10, QChar(u'0'));
        QVERIFY(TestFiles::write(clean ? caches() + u'/' + name : desktop() + u'/' + name + ".txt", "junk"));
    }
    // Made beforehand, empty, so that the first item to land there can be seen at once.
    QVERIFY(TestFiles::makeDir(movedTo(command)));
    if (clean)
        QVERIFY(TestFiles::makeDir(trash() + "/info"));
    QFileSystemWatcher watcher({movedTo(command)});
    QSignalSpy landed(&watcher, &QFileSystemWatcher::directoryChanged);

    PtySession tty;
    if (fromMenu) {
        QVERIFY(tty.start({}));
        QVERIFY(tty.waitFor("--- Sorvane ---"));
        tty.type(QByteArray("\x1b[B").repeated(clean ? 2 : 3) + "\r");
        QVERIFY2(tty.waitFor("[y/N] ", 1, 60000), tty.output().constData());
        tty.type("y\r");
    } else {
        QVERIFY(tty.start({command, "--yes"}));
    }
    QVERIFY(!landed.isEmpty() || landed.wait(60000));
    // Held still, the tool is seen where it is; the signals then wait for it to go on. Held with
    // items still to move, the signals reach the run; held later, none is sent, and the run is
    // only checked for what it left.
    tty.sendSignal(SIGSTOP);
    QTRY_VERIFY_WITH_TIMEOUT(tty.state() == 'T' || tty.state() == 'Z' || tty.state() == 0, 10000);
    const qsizetype movedWhenHeld = entries(movedTo(command)).size();
    const bool heldMidway = tty.state() == 'T' && movedWhenHeld < kItems;
    if (heldMidway) {
        for (const int signalNumber : std::as_const(signalNumbers))
            tty.sendSignal(signalNumber);
    }
    tty.sendSignal(SIGCONT);
    const bool menuGoesOn = fromMenu && (!heldMidway || signalNumbers.first() == SIGINT);
    if (menuGoesOn) {
        QVERIFY2(tty.waitFor("Press Enter to return to menu...", 1, 60000), tty.output().constData());
        const qsizetype drawn = tty.output().count("--- Sorvane ---");
        tty.type("\n");
        QVERIFY(tty.waitFor("--- Sorvane ---", int(drawn) + 1));
        tty.type("q");
    }
    QVERIFY(tty.waitForExit(120000));
    const QString text = QString::fromUtf8(tty.output());

    // Nothing lost, and nothing half-moved.
    const QStringList moved = entries(movedTo(command));
    const qsizetype left = clean ? entries(caches()).size() : QDir(desktop()).entryList({"*.txt"}, QDir::Files).size();
    QCOMPARE(moved.size() + left, qsizetype(kItems));
    QVERIFY(moved.size() >= movedWhenHeld);
    if (clean) {
        QStringList records = entries(trash() + "/info");
        for (QString &record : records) {
            QVERIFY2(record.endsWith(".trashinfo"), qPrintable(record));
            record.chop(int(qstrlen(".trashinfo")));
        }
        records.sort();
        QStringList items = moved;
        items.sort();
        QCOMPARE(records, items);
    }

    // What moved is recorded once, as moved, and the record tells whether the run was cut short.
    const QList<ActivityEntry> log = ActivityStore::shared().load();
    QVERIFY2(log.size() == 1, qPrintable(QString::number(log.size()) + u'\n' + text.right(800)));
    QCOMPARE(log.first().kind, clean ? ActivityEntry::Kind::clean : ActivityEntry::Kind::organise);
    QCOMPARE(log.first().itemCount, moved.size());
    const bool cutShort = moved.size() < kItems;
    QCOMPARE(log.first().detail.endsWith(" (cancelled)"), cutShort);
    QVERIFY2(!cutShort || heldMidway, qPrintable(text.right(400)));

    const QString told = clean ? QStringLiteral("Clean cancelled. %1 items were moved to Trash before it stopped.")
                               : QStringLiteral("Organise cancelled. %1 files were moved before it stopped.");
    if (cutShort)
        QVERIFY2(text.contains(told.arg(moved.size())), qPrintable(text.right(400)));
    else if (heldMidway)
        QVERIFY2(text.contains(QStringLiteral(" came after %1 had completed").arg(clean ? "the clean" : "organising")),
                 qPrintable(text.right(400)));
    if (!heldMidway || menuGoesOn) {
        QCOMPARE(tty.exitCode(), 0);
    } else {
        // Both signals may be under way at once; the first that was taken ends the tool.
        QVERIFY2(signalNumbers.contains(tty.terminatingSignal()), qPrintable(text.right(400)));
    }
}

// A signal that comes while an item is being moved (here, as its rename is made) stops the run
// after that item: it ends its move whole, the next is never begun, and the record and the
// words count exactly what moved.
void tst_UpkeepInterrupted::signalWithinAnItem_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("clean") << "clean";
    QTest::newRow("organise") << "organise";
}

void tst_UpkeepInterrupted::signalWithinAnItem()
{
    QFETCH(QString, command);
    const bool clean = command == u"clean";
    // Moved the largest first, the second of them the one the signal comes within.
    const QStringList names = clean ? QStringList{"first", "Held blob", "last"}
                                    : QStringList{"first.txt", "Held notes.txt", "last.txt"};
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(TestFiles::write((clean ? caches() : desktop()) + u'/' + names.at(i), QByteArray(30 - 10 * i, 'j')));
    QStringList begun; // the items whose move was begun, in order
    const auto moving = [&](const char *from) {
        const QString name = QString::fromUtf8(from);
        if (names.contains(name))
            begun << name;
        if (name.startsWith(u"Held"))
            ::raise(SIGINT); // caught by the run's watch, not by the test
    };
    // A move renames, or where the build has no exclusive rename, links the item first.
    Platform::FileSystemCalls calls;
    calls.exclusiveRename = [&](int fromFd, const char *from, int toFd, const char *to) {
        moving(from);
        return int(::syscall(SYS_renameat2, fromFd, from, toFd, to, RENAME_NOREPLACE));
    };
    calls.link = [&](int fromFd, const char *from, int toFd, const char *to, int flags) {
        moving(from);
        return ::linkat(fromFd, from, toFd, to, flags);
    };
    StdoutCapture capture;
    int status = -1;
    {
        const ScopedFileSystemCalls signalling(calls);
        status = clean ? SorvaneCLI::runClean({.autoYes = true}) : SorvaneCLI::runOrganise({.autoYes = true});
    }
    const QString output = capture.finish();

    QCOMPARE(status, 128 + SIGINT);
    QCOMPARE(begun, names.first(2));
    QStringList moved = entries(movedTo(command));
    moved.sort();
    QCOMPARE(moved, (QStringList{names.at(1), names.at(0)}));
    const QString left = (clean ? caches() : desktop()) + u'/' + names.at(2);
    QVERIFY2(QFileInfo::exists(left), qPrintable(left));
    if (clean) {
        QStringList records = entries(trash() + "/info");
        records.sort();
        QCOMPARE(records, (QStringList{names.at(1) + ".trashinfo", names.at(0) + ".trashinfo"}));
    }
    const QList<ActivityEntry> log = ActivityStore::shared().load();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().itemCount, qint64(2));
    QCOMPARE(log.first().bytesAffected, qint64(30 + 20));
    QVERIFY2(log.first().detail.endsWith(" (cancelled)"), qPrintable(log.first().detail));
    const QString told = clean ? "Clean cancelled. 2 items were moved to Trash before it stopped."
                               : "Organise cancelled. 2 files were moved before it stopped.";
    QVERIFY2(output.contains(told), qPrintable(output));
}

// config.json changed while the clean is under way, as another run of the tool or the window
// would change it: every move asks it as it is then. A folder made a backed-up folder stays; once
// the file cannot be read, or is gone (moved away, or its folder with it) though it was there
// when the clean began, nothing more moves, and the tool ends with status 1.
void tst_UpkeepInterrupted::configurationChangedWhileMoving_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("told"); // after "Nothing more was moved: "; "%1": the file, "%2": its folder
    const QString unknown = "the configuration cannot be read, so which folders are backed up is not known: ";
    QTest::newRow("a listed folder is protected") << "protect" << QString();
    QTest::newRow("the file goes bad") << "spoil" << unknown + "\"%1\" does not decode: ";
    QTest::newRow("the file is moved away")
        << "move file" << unknown + "\"%1\" is no longer there, though it was when the work began.";
    QTest::newRow("its folder is moved away")
        << "move folder" << unknown + "\"%1\" is no longer there: its folder \"%2\" is gone.";
}

void tst_UpkeepInterrupted::configurationChangedWhileMoving()
{
    QFETCH(QString, change);
    QFETCH(QString, told);
    for (int i = 0; i < kItems; ++i)
        QVERIFY(TestFiles::write(caches() + QStringLiteral("/item%1/x").arg(i, 4, 10, QChar(u'0')), "junk"));
    QVERIFY(TestFiles::makeDir(trash() + "/files"));
    QVERIFY(TestFiles::makeDir(trash() + "/info"));
    QFileSystemWatcher watcher({trash() + "/files"});
    QSignalSpy landed(&watcher, &QFileSystemWatcher::directoryChanged);
    const QString data = m_home.sorvaneDataFolder();
    const QString config = configPath(m_home);
    const auto cleanUp = qScopeGuard([&] {
        if (QFileInfo::exists(data + ".moved")) {
            QDir(data).removeRecursively();
            QDir().rename(data + ".moved", data);
        }
        QFile::remove(config + ".moved");
        removeConfig(m_home);
    });
    // A configuration there from the start, naming a folder elsewhere.
    AppConfiguration before;
    before.customSources = {BackupSource(QUuid::createUuid(), QUrl::fromLocalFile(m_home.path() + "/Documents"), true)};
    if (change.startsWith(u"move"))
        QVERIFY(writeConfig(m_home, before));

    PtySession tty;
    QVERIFY(tty.start({"clean", "--yes"}));
    QVERIFY(!landed.isEmpty() || landed.wait(60000));
    tty.sendSignal(SIGSTOP);
    QTRY_VERIFY_WITH_TIMEOUT(tty.state() == 'T' || tty.state() == 'Z' || tty.state() == 0, 10000);
    const QStringList waiting = entries(caches());
    const bool heldMidway = tty.state() == 'T' && waiting.size() > 1;
    const QString kept = caches() + u'/' + waiting.value(waiting.size() - 1);
    if (heldMidway && change == u"spoil") {
        QVERIFY(HostileFile::place("cut short", config));
    } else if (heldMidway && change == u"move file") {
        QVERIFY(QFile::rename(config, config + ".moved"));
    } else if (heldMidway && change == u"move folder") {
        QVERIFY(QDir().rename(data, data + ".moved"));
    } else if (heldMidway) {
        AppConfiguration protecting;
        protecting.customSources = {BackupSource(QUuid::createUuid(), QUrl::fromLocalFile(kept), true)};
        QVERIFY(writeConfig(m_home, protecting));
    }
    tty.sendSignal(SIGCONT);
    QVERIFY(tty.waitForExit(120000));
    if (!heldMidway)
        QSKIP("the clean was over before it could be held");

    const QString text = QString::fromUtf8(tty.output());
    const QStringList left = entries(caches());
    // What moved is recorded, wherever the data folder is now.
    const QList<ActivityEntry> log = ActivityStore::shared().load();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().itemCount, qint64(kItems - left.size()));
    if (!told.isEmpty()) {
        // The item in hand when the file went may still have gone; none after it.
        QCOMPARE(tty.exitCode(), 1);
        QVERIFY2(left.size() >= waiting.size() - 1, qPrintable(text.right(400)));
        QVERIFY2(text.contains("Nothing more was moved: " + QString(told).replace("%1", config).replace("%2", data)),
                 qPrintable(text.right(400)));
        return;
    }
    // The folder that stayed is one item the clean did not move.
    QCOMPARE(tty.exitCode(), 1);
    QVERIFY(QFileInfo::exists(kept + "/x"));
    QCOMPARE(left, QStringList{QFileInfo(kept).fileName()});
    QVERIFY2(text.contains(QStringLiteral("%1 items moved to Trash.").arg(kItems - 1)), qPrintable(text.right(400)));
    QVERIFY2(text.contains("Cannot move \"" + kept + "\" to the Trash: it is a folder that is backed up."),
             qPrintable(text.right(400)));
}

// A program stuck (stopped) while it holds a lock the record needs — the data folder to itself,
// as a change's tidy step holds it, or the activity log's lock file — never holds the tool for
// good: the items move, and a kill that comes then ends the tool by that signal at once. The
// record is never written without the lock: the tool says which entry was not recorded.
void tst_UpkeepInterrupted::stuckLockHolder_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<StoppedHolder::Lock>("lock");
    for (const QString command : {"clean", "organise"}) {
        QTest::addRow("%s, the data folder", qPrintable(command)) << command << StoppedHolder::Lock::folder;
        QTest::addRow("%s, the log's lock file", qPrintable(command)) << command << StoppedHolder::Lock::lockFile;
    }
}

void tst_UpkeepInterrupted::stuckLockHolder()
{
    QFETCH(QString, command);
    QFETCH(StoppedHolder::Lock, lock);
    const bool clean = command == u"clean";
    constexpr int kFew = 5;
    for (int i = 0; i < kFew; ++i) {
        const QString name = QStringLiteral("item%1").arg(i);
        QVERIFY(TestFiles::write(clean ? caches() + u'/' + name : desktop() + u'/' + name + ".txt", "junk"));
    }
    const QString data = m_home.sorvaneDataFolder();
    QVERIFY(TestFiles::makeDir(data));
    const StoppedHolder holder(lock, lock == StoppedHolder::Lock::folder ? data : data + "/activity.json.lock");
    QVERIFY2(holder.isHolding(), qPrintable(holder.whyNot()));

    PtySession tty;
    QVERIFY(tty.start({command, "--yes"}));
    QTRY_COMPARE_WITH_TIMEOUT(entries(movedTo(command)).size(), qsizetype(kFew), 60000);
    tty.sendSignal(SIGTERM);
    QVERIFY2(tty.waitForExit(60000), tty.output().constData());
    QCOMPARE(tty.terminatingSignal(), SIGTERM);
    QVERIFY(ActivityStore::shared().load().isEmpty());
    const QString entry = clean ? "Junk files moved to Trash (CLI)" : "Files organised (CLI)";
    QVERIFY2(tty.output().contains("Note: The activity log could not be updated: A signal came while waiting for "),
             tty.output().constData());
    QVERIFY2(tty.output().contains(("; the entry \"" + entry + "\" was not recorded.").toUtf8()),
             tty.output().constData());
}

QTEST_GUILESS_MAIN(tst_UpkeepInterrupted)
#include "tst_UpkeepInterrupted.moc"
