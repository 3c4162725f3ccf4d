/*
 * Checks that each backup source gets its own copy folder under "Personal Files" and keeps it from
 * run to run. Each test builds sources in the per-test folder and runs BackupEngine to its end one
 * or more times with jobs made by jobOf. It then compares the folders, their contents and the
 * report's errors, error kinds and outcome. Notes about folders kept apart come from
 * CopyFolderNames, so the expected text follows the engine's own wording.
 */
#include "BackupEngineTest.h"

using namespace BackupEngineChecks;

// The folder each source's copy goes to under "Personal Files": it holds that source alone,
// whatever the sources are called and however their list changes, and the run's clean-up never
// takes it for its own.
class tst_BackupEngineFolders : public BackupEngineTest
{
    Q_OBJECT

private slots:
    // Every test function, and every data row of one, runs between setUpRun here and tearDownRun
    // in cleanup.
    void init() { setUpRun(); }
    void cleanup() { tearDownRun(); }
    void aSourceNamedLikeTheRunsNewFoldersIsKept_data();
    void aSourceNamedLikeTheRunsNewFoldersIsKept();
    void aFolderNeverPassesToAnotherSource_data();
    void aFolderNeverPassesToAnotherSource();
    void aSourceThatCannotBeOpenedMakesNoFolder_data();
    void aSourceThatCannotBeOpenedMakesNoFolder();
    void theRecordIsTakenOnlyFromARegularFileOfItsOwn_data();
    void theRecordIsTakenOnlyFromARegularFileOfItsOwn();
};

namespace {

// Each call stamps the job with the current UTC time, so two jobs built from the same sources
// still carry their own start times.
BackupJob jobOf(const QList<BackupSource> &sources, const QString &destination)
{
    return BackupJob(sources, destinationAt(destination), QDateTime::currentDateTimeUtc());
}

// A run stopped before its first source: it does no more than its clean-up.
bool stoppedAtOnce(BackupEngine &engine, const BackupJob &job)
{
    // Cancelling right after the start leaves the run only its opening clean-up. The wait gives up
    // after 60000 ms and then returns false, which fails the caller's QVERIFY.
    engine.startBackup(job);
    engine.cancel();
    return QTest::qWaitFor([&] { return !engine.isRunning(); }, 60000);
}

}

void tst_BackupEngineFolders::aSourceNamedLikeTheRunsNewFoldersIsKept_data()
{
    QTest::addColumn<QString>("name");
    // Both rows have the shape of the run's own temporary ".new" folders, in upper and in lower
    // case. The run's clean-up must still take the copy of a source with such a name as that
    // source's copy.
    QTest::newRow("the form of the run's own new folders") << ".0BADC0DE-1234-4ABC-8DEF-0123456789AB.new";
    QTest::newRow("the same in lower case") << ".0badc0de-1234-4abc-8def-0123456789ab.new";
}

void tst_BackupEngineFolders::aSourceNamedLikeTheRunsNewFoldersIsKept()
{
    QFETCH(QString, name);
    const QString t = m_dir->path();
    // Each "path:size" entry makes a file of that many bytes, so the source holds two files in two
    // folders.
    QVERIFY(FixtureTree::build(t, {"src/" + name + "/a.txt:5", "src/" + name + "/sub/b.txt:7"}));
    const QString pf = machineFolder(t + "/Dest") + "/Latest/Personal Files";
    const BackupJob job = jobOf({sourceAt(t + "/src/" + name)}, t + "/Dest");
    // Both complete runs report the same two files copied and no errors. The second run therefore
    // meets the existing copy folder and keeps it.
    for (int run = 0; run < 2; ++run) {
        BackupEngine engine;
        QVERIFY(runToEnd(engine, job));
        QCOMPARE(engine.lastReport()->filesCopied, qint64(2));
        QCOMPARE(engine.lastReport()->errors, QStringList());
    }
    // The clean-up at the start of the next run leaves it whole, though nothing is copied again.
    BackupEngine stopped;
    QVERIFY(stoppedAtOnce(stopped, job));
    // A cancelled run's only error is the cancellation text. Any note from the clean-up about the
    // folder would show up here as an extra line.
    QCOMPARE(stopped.lastReport()->errors, QStringList{BackupRunner::cancelledText()});
    QCOMPARE(BackupFixture::filesBelow(pf + "/" + name), (QStringList{"/a.txt", "/sub/b.txt"}));
}

void tst_BackupEngineFolders::aFolderNeverPassesToAnotherSource_data()
{
    // Sources "<letter>/Docs", each holding "<letter>.txt"; a letter in upper case is a source
    // taken off the backup without being removed from the list.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QStringList>("folders"); // "<folder>=<letter>" for each folder, after both runs
    QTest::addColumn<QStringList>("notes");   // "<source letter>:<its folder>:<folder of another>:<its letter>"
    QTest::newRow("nothing changed") << "ab"
                                     << "ab" << QStringList{"Docs=a", "Docs 2=b"} << QStringList();
    // After "ab", a run of "b" alone would put b first in the list. b still keeps "Docs 2" because
    // "Docs" stays a's, and the one note says so.
    QTest::newRow("the first taken off") << "ab"
                                         << "b" << QStringList{"Docs=a", "Docs 2=b"} << QStringList{"b:Docs 2:Docs:a"};
    QTest::newRow("the first left off") << "ab"
                                        << "Ab" << QStringList{"Docs=a", "Docs 2=b"} << QStringList{"b:Docs 2:Docs:a"};
    // b alone got "Docs" in the first run. When a is added ahead of it, a gets the next free name,
    // "Docs 2", instead of taking b's folder.
    QTest::newRow("a new one ahead") << "b"
                                     << "ab" << QStringList{"Docs=b", "Docs 2=a"} << QStringList{"a:Docs 2:Docs:b"};
    // c takes a's place in the list, but "Docs" still belongs to a, so c gets a new folder, "Docs
    // 3", and a is not overwritten.
    QTest::newRow("another one in place of the first")
        << "ab"
        << "cb" << QStringList{"Docs=a", "Docs 2=b", "Docs 3=c"} << QStringList{"c:Docs 3:Docs:a"};
    // When the order is turned, each source would land on the other's folder, so there are two
    // notes, one for each source, in list order.
    QTest::newRow("the order turned") << "ab"
                                      << "ba" << QStringList{"Docs=a", "Docs 2=b"}
                                      << QStringList{"b:Docs 2:Docs:a", "a:Docs:Docs 2:b"};
}

void tst_BackupEngineFolders::aFolderNeverPassesToAnotherSource()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, notes);
    const QString t = m_dir->path();
    const QString pf = machineFolder(t + "/Dest") + "/Latest/Personal Files";
    // Lower-casing makes an upper-case letter name the same folder as its lower-case form. The
    // case then only decides whether the source takes part, through the second argument of
    // sourceAt.
    const auto sourcePath = [&](QChar letter) { return t + '/' + letter.toLower() + "/Docs"; };
    const auto sources = [&](const QString &letters) {
        QList<BackupSource> list;
        for (const QChar letter : letters)
            list << sourceAt(sourcePath(letter), letter.isLower());
        return list;
    };
    // All three possible sources are written, each with a one-byte file holding its own letter.
    // What a copy folder holds therefore names the source it came from.
    for (const QChar letter : QStringLiteral("abc"))
        QVERIFY(TestFiles::write(sourcePath(letter) + '/' + letter + ".txt", QByteArray(1, char(letter.unicode()))));

    BackupEngine engine;
    // The first run must be clean, so any note in the second report comes from the change of list
    // alone.
    QVERIFY(runToEnd(engine, jobOf(sources(first), t + "/Dest")));
    QCOMPARE(engine.lastReport()->errors, QStringList());
    QVERIFY(runToEnd(engine, jobOf(sources(second), t + "/Dest")));
    const BackupReport report = *engine.lastReport();

    QStringList expectedFolders;
    for (const QString &entry : std::as_const(folders)) {
        const QString folder = entry.section('=', 0, 0);
        const QString letter = entry.section('=', 1);
        expectedFolders << folder;
        QCOMPARE(contentsBelow(pf + '/' + folder),
                 (QHash<QString, QByteArray>{{'/' + letter + ".txt", letter.toUtf8()}}));
    }
    // Hidden entries are listed too, so a leftover hidden folder of the run would break the
    // comparison with the expected names.
    QStringList made = QDir(pf).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    made.sort();
    expectedFolders.sort();
    QCOMPARE(made, expectedFolders);

    // Each note is rebuilt from its four parts: the source, its own folder, the folder it was kept
    // from and that folder's source. The report must give them in the same order.
    QStringList said;
    for (const QString &note : std::as_const(notes)) {
        const QStringList part = note.split(':');
        said << CopyFolderNames::keptApartText(sourcePath(part[0][0]), pf + '/' + part[1], pf + '/' + part[2],
                                               sourcePath(part[3][0]));
    }
    QCOMPARE(report.errors, said);
    // Every note counts as housekeeping, and such notes still leave the run's outcome "completed".
    QCOMPARE(report.errorKinds, QList<BackupProblem::Kind>(said.size(), BackupProblem::Kind::housekeeping));
    QCOMPARE(BackupOutcome::of(report), BackupOutcome::Kind::completed);
}

void tst_BackupEngineFolders::aSourceThatCannotBeOpenedMakesNoFolder_data()
{
    QTest::addColumn<bool>("copiedBefore"); // a run copied the source while it could still be opened
    QTest::addColumn<bool>("locked");       // the source is there, but cannot be read; else it is gone
    QTest::newRow("missing") << false << false;
    QTest::newRow("missing since the last run") << true << false;
    QTest::newRow("not readable") << false << true;
    QTest::newRow("not readable since the last run") << true << true;
}

void tst_BackupEngineFolders::aSourceThatCannotBeOpenedMakesNoFolder()
{
    QFETCH(bool, copiedBefore);
    QFETCH(bool, locked);
    const PermissionsEnforced permissions; // the run meets the locked folder, also as root
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/Here/h.txt", "h"));
    QVERIFY(TestFiles::write(t + "/Away/a.txt", "a"));
    const QString pf = machineFolder(t + "/Dest") + "/Latest/Personal Files";
    // The missing or locked source comes first in the list, so the run has to go on past it to
    // copy "Here".
    const BackupJob job = jobOf({sourceAt(t + "/Away"), sourceAt(t + "/Here")}, t + "/Dest");
    BackupEngine engine;
    if (copiedBefore)
        QVERIFY(runToEnd(engine, job));
    // With no permissions at all the folder exists but cannot be listed; removing it recursively
    // covers the source that is gone.
    if (locked)
        QVERIFY(QFile::setPermissions(t + "/Away", QFileDevice::Permissions()));
    else
        QVERIFY(QDir(t + "/Away").removeRecursively());
    // Owner rights are given back when the test ends, even after a failed check, so tearDownRun
    // can remove the folder. When the folder was removed, this call has nothing to act on.
    const auto unlock = qScopeGuard([&] {
        QFile::setPermissions(t + "/Away", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });

    QVERIFY(runToEnd(engine, job));
    const BackupReport report = *engine.lastReport();
    // A missing source and an unreadable one give the same single error.
    QCOMPARE(report.errors, QStringList{"Cannot enumerate: " + t + "/Away"});
    // Only h.txt is copied, and the source that could not be opened counts as one skipped item.
    QCOMPARE(report.filesCopied, qint64(1));
    QCOMPARE(report.filesSkipped, qint64(1));
    // An earlier copy is left as it was; nothing stands in for one that never was.
    if (copiedBefore)
        QCOMPARE(contentsBelow(pf + "/Away"), (QHash<QString, QByteArray>{{"/a.txt", "a"}}));
    else
        QVERIFY(!QFileInfo::exists(pf + "/Away"));
    QCOMPARE(contentsBelow(pf + "/Here"), (QHash<QString, QByteArray>{{"/h.txt", "h"}}));
}

void tst_BackupEngineFolders::theRecordIsTakenOnlyFromARegularFileOfItsOwn_data()
{
    // What stands at the record's place before the second run; each would swap the two folders
    // if it were read.
    QTest::addColumn<QString>("kind");
    QTest::newRow("a link to a record elsewhere") << "link";
    QTest::newRow("a pipe") << "pipe";
    // Valid JSON padded with 5 MiB of spaces: only its size tells it apart from a record that
    // could be read.
    QTest::newRow("a record too large to be one") << "large";
    QTest::newRow("no record") << "garbage";
}

// The first run writes a record of which source owns which folder. That record is then replaced by
// one of the kinds from the data, each of which, if read, would swap the sources' folders.
void tst_BackupEngineFolders::theRecordIsTakenOnlyFromARegularFileOfItsOwn()
{
    QFETCH(QString, kind);
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/a/Docs/a.txt", "a"));
    QVERIFY(TestFiles::write(t + "/b/Docs/b.txt", "b"));
    const BackupJob job = jobOf({sourceAt(t + "/a/Docs"), sourceAt(t + "/b/Docs")}, t + "/Dest");
    BackupEngine engine;
    QVERIFY(runToEnd(engine, job));
    const QString latest = machineFolder(t + "/Dest") + "/Latest";
    const QString record = latest + '/' + CopyFolderNames::recordName();
    QVERIFY(QFileInfo(record).isFile());
    // This encodes the same two folders with their sources swapped. It is what the link and the
    // oversized record carry.
    const QByteArray swapped = CopyFolderNames::encoded({{"Docs", t + "/b/Docs"}, {"Docs 2", t + "/a/Docs"}});
    // The real record goes first, so that whatever is put in its place stands alone at the
    // record's path.
    QVERIFY(QFile::remove(record));
    if (kind == "link") {
        QVERIFY(TestFiles::write(t + "/elsewhere.json", swapped));
        QVERIFY(QFile::link(t + "/elsewhere.json", record));
    } else if (kind == "pipe") {
        // A FIFO at the record's path: opening it for reading without O_NONBLOCK waits for a
        // writer, so the run must not read it as a file.
        QVERIFY(::mkfifo(QFile::encodeName(record).constData(), 0600) == 0);
    } else if (kind == "large") {
        QVERIFY(TestFiles::write(record, swapped + QByteArray(5 * 1024 * 1024, ' ')));
    } else {
        // Well-formed JSON, but it does not have the shape of an encoded record.
        QVERIFY(TestFiles::write(record, "{\"folders\": [\"Docs\"]}"));
    }

    QVERIFY(runToEnd(engine, job));
    // Taken for no record, the folders go by the list, as they were.
    const QString pf = latest + "/Personal Files";
    QCOMPARE(contentsBelow(pf + "/Docs"), (QHash<QString, QByteArray>{{"/a.txt", "a"}}));
    QCOMPARE(contentsBelow(pf + "/Docs 2"), (QHash<QString, QByteArray>{{"/b.txt", "b"}}));
    // Written anew, through no link.
    QCOMPARE(TestFiles::read(record), CopyFolderNames::encoded({{"Docs", t + "/a/Docs"}, {"Docs 2", t + "/b/Docs"}}));
    // The link's target still holds the swapped bytes, so the new record was not written through
    // the link.
    if (kind == "link")
        QCOMPARE(TestFiles::read(t + "/elsewhere.json"), swapped);
}

QTEST_GUILESS_MAIN(tst_BackupEngineFolders)
#include "tst_BackupEngineFolders.moc"
