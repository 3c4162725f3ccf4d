#include "HostileFile.h"
#include "Services/StoredKeptFolders.h"
#include "TestHome.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTest>

#include <optional>

// What both programs keep at each move is what config.json names at that moment: every call
// follows the file, also when it is written again within the moment its times can tell apart,
// and while it cannot be read, or is gone after it was there, nothing is known. Folders "A1" and "A2" (names of one
// length, so that a file naming the one is as long as a file naming the other) and "B" lie in the home folder.
class tst_StoredKeptFolders : public QObject
{
    Q_OBJECT

private slots:
    void followsTheFileAtEachCall_data();
    void followsTheFileAtEachCall();
    void keepsWhatTheCallerHolds();

private:
    QString folder(const QString &name) const { return m_home.filePath(name); }
    bool writeNaming(const QStringList &names, const QString &destination = QString()) const;

    TestHome m_home;
};

bool tst_StoredKeptFolders::writeNaming(const QStringList &names, const QString &destination) const
{
    AppConfiguration configuration;
    for (const QString &name : names)
        configuration.customSources.append(BackupSource(QUuid::createUuid(), QUrl::fromLocalFile(folder(name)), true));
    if (!destination.isEmpty())
        configuration.selectedDestination =
            BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(folder(destination)));
    // Written in place, as an editor would: the same file, new contents.
    QFile file(BackupConfigStore::shared().configPath());
    const QByteArray text = QJsonDocument(configuration.toJson()).toJson();
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

void tst_StoredKeptFolders::followsTheFileAtEachCall_data()
{
    // Each step: what the file becomes ("A1 B": those folders backed up, "garbled", "gone",
    // "folder gone": the data folder moved away with it, "back": both put back), "=>", and what
    // is kept then ("A1 B", "" for nothing, "unknown: " and the end of the reason when nothing
    // may move; "%1" stands for the file, "%2" for its folder). The first step is there before
    // the object is made: "none" leaves no file.
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("a folder added") << QStringList{"A1=>A1", "A1 B=>A1 B"};
    QTest::newRow("one folder for another, written again at once") << QStringList{"A1=>A1", "A2=>A2", "A1=>A1"};
    QTest::newRow("garbled, then mended")
        << QStringList{"A1=>A1", "garbled=>unknown: \"%1\" does not decode: ", "B=>B"};
    const QString gone = "unknown: \"%1\" is no longer there, though it was when the work began.";
    const QString folderGone = "unknown: \"%1\" is no longer there: its folder \"%2\" is gone.";
    QTest::newRow("gone") << QStringList{"A1=>A1", "gone=>" + gone, "A1=>A1"};
    QTest::newRow("gone before it was read") << QStringList{"A1", "gone=>" + gone};
    QTest::newRow("its folder gone") << QStringList{"A1=>A1", "folder gone=>" + folderGone, "back=>A1"};
    QTest::newRow("never there") << QStringList{"none=>", "none=>"};
    QTest::newRow("written after the start, then gone") << QStringList{"none=>", "B=>B", "gone=>" + gone};
}

void tst_StoredKeptFolders::followsTheFileAtEachCall()
{
    QFETCH(QStringList, steps);
    for (const char *name : {"A1", "A2", "B"})
        QVERIFY(TestFiles::makeDir(folder(name)));
    const QString path = BackupConfigStore::shared().configPath();
    const QString data = QFileInfo(path).path();
    const QString movedData = data + ".moved";
    const auto putBack = qScopeGuard([&] {
        if (QFileInfo::exists(movedData))
            QDir().rename(movedData, data);
    });
    QFile::remove(path);
    std::optional<StoredKeptFolders> kept;
    for (const QString &step : std::as_const(steps)) {
        const QString content = step.section("=>", 0, 0);
        if (content == u"garbled")
            QVERIFY(HostileFile::place("cut short", path));
        else if (content == u"gone")
            QVERIFY(QFile::remove(path));
        else if (content == u"folder gone")
            QVERIFY(QDir().rename(data, movedData));
        else if (content == u"back")
            QVERIFY(QDir().rename(movedData, data));
        else if (content != u"none")
            QVERIFY(writeNaming(content.split(u' ')));
        if (!kept)
            kept.emplace();
        if (!step.contains("=>"))
            continue;
        const QString expected = step.section("=>", 1);
        QString why;
        const Platform::KeptFolders *keep = kept->now(&why);
        if (expected.startsWith(u"unknown: ")) {
            QVERIFY(!keep);
            const QString reason = expected.mid(qstrlen("unknown: ")).replace("%1", path).replace("%2", data);
            QVERIFY2(why.startsWith("the configuration cannot be read, so which folders are backed up is not known: "
                                    + reason),
                     qPrintable(why));
            continue;
        }
        QVERIFY2(keep, qPrintable(why));
        QStringList backedUp;
        for (const char *name : {"A1", "A2", "B"}) {
            if (keep->reasonToKeep(folder(name)) == "it is a folder that is backed up.")
                backedUp << name;
        }
        QCOMPARE(backedUp.join(u' '), expected);
    }
    QFile::remove(path);
}

// The caller's own folders and destination count besides the file's: what the window holds,
// though a full disk kept it out of the file.
void tst_StoredKeptFolders::keepsWhatTheCallerHolds()
{
    for (const char *name : {"A1", "B", "Drive"})
        QVERIFY(TestFiles::makeDir(folder(name)));
    QVERIFY(writeNaming({"A1"}, "Drive"));
    StoredKeptFolders kept;
    kept.alsoKeep([&] { return ProtectedFolders::Kept{{folder("B")}, folder("A1")}; });
    QString why;
    const Platform::KeptFolders *keep = kept.now(&why);
    QVERIFY2(keep, qPrintable(why));
    QCOMPARE(keep->reasonToKeep(folder("A1")), QStringLiteral("it is the backup destination."));
    QCOMPARE(keep->reasonToKeep(folder("B")), QStringLiteral("it is a folder that is backed up."));
    QCOMPARE(keep->reasonToKeep(folder("Drive")), QStringLiteral("it is the backup destination."));
    QFile::remove(BackupConfigStore::shared().configPath());
}

QTEST_GUILESS_MAIN(tst_StoredKeptFolders)
#include "tst_StoredKeptFolders.moc"
