#include "BackupEngineTest.h"

using namespace BackupEngineChecks;

// The copy a run makes: what it copies, where, and what it refuses from the start.
class tst_BackupEngineRuns : public BackupEngineTest
{
    Q_OBJECT

private slots:
    void init() { setUpRun(); }
    void cleanup() { tearDownRun(); }
    void startResetsTheStateInOrder();
    void copiesTheFixtureTree();
    void theRunIsDatedByTheOneClock();
    void secondRunReplacesEveryFile();
    void sourcesWithTheSameNameGetTheirOwnFolders();
    void allSourcesDisabled();
    void destinationInsideASourceIsNotCopiedIntoItself();
    void nestedEmptyAndUnusableSources();
    void machineNameFolder_data();
    void machineNameFolder();
    void foldersThatCannotBeCreatedEndTheRun();
};

void tst_BackupEngineRuns::startResetsTheStateInOrder()
{
    BackupEngine engine;
    QStringList seen;
    connect(&engine, &BackupEngine::changed, this, [&] { seen << "changed"; });
    connect(&engine, &BackupEngine::isRunningChanged, this, [&](bool v) { seen << QString("isRunning=%1").arg(v); });
    connect(&engine, &BackupEngine::isCancelledChanged, this, [&](bool v) { seen << QString("isCancelled=%1").arg(v); });
    connect(&engine, &BackupEngine::lastErrorChanged, this, [&](const auto &v) { seen << QString("lastError=%1").arg(v.has_value()); });
    connect(&engine, &BackupEngine::progressChanged, this, [&](const BackupProgress &p) {
        seen << QString("progress=%1").arg(p.filesCopied);
    });
    connect(&engine, &BackupEngine::lastReportChanged, this, [&](const auto &v) { seen << QString("lastReport=%1").arg(v.has_value()); });

    engine.cancel();
    seen.clear();
    QVERIFY(TestFiles::makeDir(m_dir->path() + "/Dest"));
    engine.startBackup(BackupJob({}, destinationAt(m_dir->path() + "/Dest"), QDateTime::currentDateTimeUtc()));
    // Five writes before the run does anything, each announced first.
    QCOMPARE(seen, (QStringList{"changed", "isRunning=1", "changed", "isCancelled=0", "changed", "lastError=0",
                                "changed", "progress=0", "changed", "lastReport=0"}));
    QVERIFY(engine.isRunning());
    QVERIFY(QTest::qWaitFor([&] { return !engine.isRunning(); }, 20000));
    QCOMPARE(seen.mid(seen.size() - 4), (QStringList{"changed", "lastReport=1", "changed", "isRunning=0"}));
}

void tst_BackupEngineRuns::copiesTheFixtureTree()
{
    const PermissionsEnforced permissions; // the run meets the unreadable folder, also as root
    const BackupFixture::Tree tree = BackupFixture::make(m_dir->path() + "/Home");
    QVERIFY(!tree.root.isEmpty());
    const QString dest = m_dir->path() + "/Dest";
    QVERIFY(TestFiles::makeDir(dest));
    const BackupJob job({sourceAt(tree.root)}, destinationAt(dest),
                        QDateTime::currentDateTimeUtc().addDays(-1));

    BackupEngine engine;
    QList<bool> runningValues;
    bool reportSeenWithLastFalse = false;
    qint64 lastCopiedSeen = 0;
    bool countsOnlyGrow = true;
    connect(&engine, &BackupEngine::isRunningChanged, this, [&](bool running) {
        runningValues << running;
        if (!running)
            reportSeenWithLastFalse = engine.lastReport().has_value();
    });
    connect(&engine, &BackupEngine::progressChanged, this, [&](const BackupProgress &p) {
        countsOnlyGrow &= p.filesCopied >= lastCopiedSeen;
        lastCopiedSeen = p.filesCopied;
    });
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    QVERIFY(runToEnd(engine, job));
    BackupFixture::unlock(tree);

    QCOMPARE(runningValues, (QList<bool>{true, false}));
    QVERIFY(reportSeenWithLastFalse);
    QVERIFY(countsOnlyGrow);
    QVERIFY(!engine.lastError());
    QVERIFY(engine.lastReport());
    const BackupReport report = *engine.lastReport();
    const QString latest = machineFolder(dest) + "/Latest";
    const QString copyRoot = latest + "/Personal Files/Documents";

    QStringList unreachable;
    for (const QString &rel : tree.unreachable)
        unreachable << "Cannot enumerate: " + tree.root + rel;
    QCOMPARE(report.errors, unreachable);
    QCOMPARE(report.filesCopied, qint64(tree.copied.size()));
    QCOMPARE(report.filesSkipped, qint64(tree.skippedItems));
    QCOMPARE(report.bytesCopied, tree.copiedBytes);
    // The estimate counts what the copy counts, so the progress ends at exactly all of it.
    QCOMPARE(engine.progress().totalFilesEstimate, report.filesCopied + report.filesSkipped);
    QCOMPARE(engine.progress().filesCopied, report.filesCopied);
    QVERIFY(!engine.progress().currentFile.isEmpty());
    QCOMPARE(report.jobId, job.id);
    QVERIFY(report.startedAt >= before); // the run's own start, not the job's
    QVERIFY(report.completedAt >= report.startedAt);
    QCOMPARE(report.sourcePaths, QStringList{tree.root});
    QCOMPARE(report.destinationPath, dest);
    QCOMPARE(report.personalFilesPath, latest + "/Personal Files");
    QCOMPARE(report.manifestPath, latest + "/recovery-manifest.json");

    qint64 files = 0;
    verifyCopy(copyRoot, tree.root, &files);
    QCOMPARE(files, report.filesCopied);
    QStringList expected = tree.copied;
    expected.sort();
    QCOMPARE(BackupFixture::filesBelow(copyRoot), expected);
    for (const QString &rel : tree.neverCopied)
        QVERIFY2(!QFileInfo::exists(copyRoot + rel) && !QFileInfo(copyRoot + rel).isSymLink(), qPrintable(rel));

    const auto manifest = BackupManifest::decodeFile(TestFiles::read(report.manifestPath));
    QVERIFY(manifest);
    QCOMPARE(manifest->backupDate, QDateTime::fromSecsSinceEpoch(job.startedAt.toSecsSinceEpoch(), Qt::UTC));
    QCOMPARE(manifest->deviceName, QString("Test Mac"));
    const QStringList reports = QDir(machineFolder(dest) + "/Reports").entryList(QDir::Files);
    const QString stamp = report.startedAt.toUTC().toString("yyyyMMdd-HHmmss");
    QCOMPARE(reports, (QStringList{"backup-report-" + stamp + ".json", "backup-report-" + stamp + ".md"}));
}

// What the screens say of a run ("Last backup: 2 hours ago") can then be checked on a fixed day.
void tst_BackupEngineRuns::theRunIsDatedByTheOneClock()
{
    const QDateTime when(QDate(2026, 7, 1), QTime(12, 34, 56), Qt::UTC);
    const QString dest = m_dir->path() + "/Dest";
    QVERIFY(TestFiles::makeDir(dest));
    BackupEngine engine;
    {
        const FixedClock clock(when);
        QVERIFY(runToEnd(engine, BackupJob({}, destinationAt(dest), when)));
    }
    QVERIFY(engine.lastReport());
    QCOMPARE(engine.lastReport()->startedAt, when);
    QCOMPARE(engine.lastReport()->completedAt, when);
}

void tst_BackupEngineRuns::secondRunReplacesEveryFile()
{
    const QString src = m_dir->path() + "/Work";
    QVERIFY(TestFiles::write(src + "/a.txt", "first version, longer"));
    QVERIFY(TestFiles::write(src + "/sub/b.txt", "b"));
    const QString dest = m_dir->path() + "/Dest";
    QVERIFY(TestFiles::makeDir(dest));
    const BackupJob job({sourceAt(src)}, destinationAt(dest), QDateTime::currentDateTimeUtc());
    BackupEngine engine;
    QVERIFY(runToEnd(engine, job));
    const BackupReport first = *engine.lastReport();
    QVERIFY(TestFiles::write(src + "/a.txt", "second"));
    QVERIFY(QFile::remove(src + "/sub/b.txt"));
    QVERIFY(runToEnd(engine, job));
    const BackupReport second = *engine.lastReport();
    QCOMPARE(first.filesCopied, qint64(2));
    QCOMPARE(second.filesCopied, qint64(1));
    const QString copyRoot = machineFolder(dest) + "/Latest/Personal Files/Work";
    QCOMPARE(TestFiles::read(copyRoot + "/a.txt"), QByteArray("second"));
    // Nothing is ever deleted from the copy.
    QCOMPARE(TestFiles::read(copyRoot + "/sub/b.txt"), QByteArray("b"));
    QCOMPARE(BackupFixture::filesBelow(copyRoot), (QStringList{"/a.txt", "/sub/b.txt"}));
}

void tst_BackupEngineRuns::sourcesWithTheSameNameGetTheirOwnFolders()
{
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/one/Docs/same.txt", "from one"));
    QVERIFY(TestFiles::write(t + "/two/Docs/same.txt", "from two"));
    QVERIFY(TestFiles::write(t + "/three/Docs/same.txt", "from three (disabled)"));
    QVERIFY(TestFiles::write(t + "/four/Docs/same.txt", "from four"));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    const BackupJob job({sourceAt(t + "/one/Docs"), sourceAt(t + "/two/Docs/"),
                         sourceAt(t + "/three/Docs", false), sourceAt(t + "/four/Docs")},
                        destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc());
    BackupEngine engine;
    QVERIFY(runToEnd(engine, job));
    const QString pf = machineFolder(t + "/Dest") + "/Latest/Personal Files";
    QCOMPARE(TestFiles::read(pf + "/Docs/same.txt"), QByteArray("from one"));
    QCOMPARE(TestFiles::read(pf + "/Docs 2/same.txt"), QByteArray("from two"));
    QCOMPARE(TestFiles::read(pf + "/Docs 3/same.txt"), QByteArray("from four"));
    QCOMPARE(QDir(pf).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 3);
    QCOMPARE(engine.lastReport()->filesCopied, qint64(3));
    QCOMPARE(engine.lastReport()->sourcePaths,
             (QStringList{t + "/one/Docs", t + "/two/Docs", t + "/three/Docs", t + "/four/Docs"}));
    QCOMPARE(BackupRunner::targetFolderNames({sourceAt("/a/X"), sourceAt("/b/X 2"),
                                              sourceAt("/c/X")}),
             (QStringList{"X", "X 2", "X 3"}));
}

void tst_BackupEngineRuns::allSourcesDisabled()
{
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/Off/a.txt", "a"));
    // (The destination does not exist yet: the run makes it with its own folders.)
    const BackupJob job({sourceAt(t + "/Off", false)}, destinationAt(t + "/Dest"),
                        QDateTime::currentDateTimeUtc());
    BackupEngine engine;
    QVERIFY(runToEnd(engine, job));
    QVERIFY(engine.lastReport());
    QCOMPARE(engine.progress().totalFilesEstimate, qint64(0));
    QCOMPARE(engine.lastReport()->filesCopied, qint64(0));
    QCOMPARE(engine.lastReport()->sourcePaths, QStringList{t + "/Off"});
    QVERIFY(QFileInfo(machineFolder(t + "/Dest") + "/Latest/recovery-manifest.json").isFile());
    QCOMPARE(QDir(machineFolder(t + "/Dest") + "/Reports").entryList(QDir::Files).size(), 2);
    QVERIFY(!QFileInfo::exists(machineFolder(t + "/Dest") + "/Latest/Personal Files/Off"));
}

void tst_BackupEngineRuns::destinationInsideASourceIsNotCopiedIntoItself()
{
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/src/a.txt", "a"));
    QVERIFY(TestFiles::write(t + "/src/Backups/notes.txt", "kept"));
    const BackupJob job({sourceAt(t + "/src")}, destinationAt(t + "/src/Backups"),
                        QDateTime::currentDateTimeUtc());
    BackupEngine engine;
    QVERIFY(runToEnd(engine, job));
    QVERIFY(runToEnd(engine, job)); // the second run finds the first one's copy inside the source
    const QString copyRoot = machineFolder(t + "/src/Backups") + "/Latest/Personal Files/src";
    QCOMPARE(BackupFixture::filesBelow(copyRoot), (QStringList{"/Backups/notes.txt", "/a.txt"}));
    QCOMPARE(engine.lastReport()->filesCopied, qint64(2));
}

void tst_BackupEngineRuns::nestedEmptyAndUnusableSources()
{
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/Outer/a.txt", "a"));
    QVERIFY(TestFiles::write(t + "/Outer/Inner/b.txt", "bb"));
    QVERIFY(TestFiles::makeDir(t + "/Empty"));
    QVERIFY(TestFiles::write(t + "/Skips/image.dmg", "skipped"));
    QVERIFY(::mkfifo(QFile::encodeName(t + "/Skips/pipe").constData(), 0600) == 0);
    QVERIFY(TestFiles::write(t + "/Blocked/c.txt", "c"));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    const QString pf = machineFolder(t + "/Dest") + "/Latest/Personal Files";
    QVERIFY(TestFiles::write(pf + "/Blocked", "a file where the source's folder belongs"));
    BackupEngine engine;
    QVERIFY(runToEnd(engine, BackupJob({sourceAt(t + "/Outer"), sourceAt(t + "/Outer/Inner"), sourceAt(t + "/Empty"),
                                        sourceAt(t + "/Skips"), sourceAt(t + "/Blocked")},
                                       destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc())));
    const BackupReport report = *engine.lastReport();
    // A source inside another one is copied twice: once within the outer copy, once on its own.
    QCOMPARE(BackupFixture::filesBelow(pf + "/Outer"), (QStringList{"/Inner/b.txt", "/a.txt"}));
    QCOMPARE(BackupFixture::filesBelow(pf + "/Inner"), QStringList{"/b.txt"});
    QCOMPARE(report.filesCopied, qint64(3));
    QCOMPARE(report.bytesCopied, qint64(5));
    // A source with nothing to copy still leaves its (empty) folder.
    QVERIFY(QFileInfo(pf + "/Empty").isDir());
    QVERIFY(QDir(pf + "/Empty").isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    QVERIFY(QFileInfo(pf + "/Skips").isDir());
    // The skipped disk image and the failed pipe leave the last copied name standing.
    QCOMPARE(report.filesSkipped, qint64(2));
    QCOMPARE(engine.progress().currentFile, QString("b.txt"));
    // A source whose folder cannot be made is reported and counts nothing.
    QCOMPARE(report.errors, (QStringList{"Skip pipe: Not a regular file",
                                         "Cannot create " + pf + "/Blocked: Not a directory"}));
}

void tst_BackupEngineRuns::machineNameFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::newRow("punctuation dropped") << "Jane's MacBook (2).local #1" << "Janes MacBook 2local 1";
    QTest::newRow("letters of any script stay") << "Café-Rechner_Ö 1" << "Café-Rechner_Ö 1";
    QTest::newRow("emoji dropped") << "Box 🚀" << "Box ";
    QTest::newRow("no name: MyMac") << "" << "MyMac";
    // A name with nothing left once made safe takes the same fallback: every run has its one
    // machine folder, never "Latest" and "Reports" straight inside "Sorvane".
    QTest::newRow("nothing left: MyMac") << "'!🚀." << "MyMac";
    QTest::newRow("two dots: MyMac") << ".." << "MyMac";
    QTest::newRow("a slash: MyMac") << "/" << "MyMac";
    QTest::newRow("only blanks: MyMac") << "   " << "MyMac";
    // A file name holds at most 255 bytes: a longer name is cut there, at the end of a letter.
    const QString han(100, QChar(0x6F22)); // three bytes each
    QTest::newRow("100 letters of three bytes: the first 85") << han << han.left(85);
    QTest::newRow("one byte, then letters of three: 84 of them") << "a" + han << "a" + han.left(84);
    const QString wide = QString::fromUcs4(std::u32string(70, U'\U00020000').c_str()); // four bytes each
    QTest::newRow("letters of four bytes: never half of one") << wide << wide.left(63 * 2);
    QTest::newRow("255 bytes stay whole") << QString(255, 'x') << QString(255, 'x');
}

void tst_BackupEngineRuns::machineNameFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, folder);
    Platform::setMachineNameOverride(name);
    const QString t = m_dir->path();
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    BackupEngine engine;
    QVERIFY(runToEnd(engine, BackupJob({}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc())));
    const QString base = t + "/Dest/Sorvane/" + folder;
    QVERIFY2(QFileInfo(base + "/Latest/recovery-manifest.json").isFile(), qPrintable(base));
    QVERIFY(QFileInfo(base + "/Reports").isDir());
    QCOMPARE(QDir(t + "/Dest/Sorvane").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList{folder});
}

void tst_BackupEngineRuns::foldersThatCannotBeCreatedEndTheRun()
{
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/src/a.txt", "a"));
    QVERIFY(TestFiles::write(t + "/Dest/Sorvane", "a file where the folder belongs"));
    BackupEngine engine;
    QStringList order;
    connect(&engine, &BackupEngine::lastErrorChanged, this, [&](const auto &e) { if (e) order << "error"; });
    connect(&engine, &BackupEngine::isRunningChanged, this, [&](bool r) { if (!r) order << "stopped"; });
    QVERIFY(runToEnd(engine, BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"),
                                       QDateTime::currentDateTimeUtc())));
    QCOMPARE(order, (QStringList{"error", "stopped"}));
    QVERIFY(engine.lastError());
    QVERIFY(engine.lastError()->startsWith("Could not create backup folders: "));
    QVERIFY(engine.lastError()->size() > QString("Could not create backup folders: ").size());
    QVERIFY(!engine.lastReport());
    QCOMPARE(engine.progress().totalFilesEstimate, qint64(0));
    QCOMPARE(engine.progress().errors, QStringList());
}

QTEST_GUILESS_MAIN(tst_BackupEngineRuns)
#include "tst_BackupEngineRuns.moc"
