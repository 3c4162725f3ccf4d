/*
 * Checks how SorvaneCLI::protectedSources turns an AppConfiguration into the list of sources to
 * protect: the stored custom sources come first exactly as stored, then one enabled source per
 * recommended-folder name, in stored order, under the test home. Paths are compared with the home
 * prefix cut off, so named folders read as relative paths while the custom "/abs" stays absolute.
 * A second test calls twice and expects a new non-null id each time.
 */
#include "SorvaneCLI.h"
#include "TestHome.h"

#include "Models/Models.h"

#include <QTest>

class tst_ProtectedSources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sources_data();
    void sources();
    void freshIdsOnEveryCall();

private:
    TestHome m_home;
};

void tst_ProtectedSources::initTestCase()
{
    QVERIFY(m_home.isValid());
}

void tst_ProtectedSources::sources_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected"); // paths below the home folder, "/abs" for a custom one
    QTest::newRow("custom first, then named folders in stored order")
        << QStringList{"Documents", "Photos Library"}
        << QStringList{"/abs", "Documents", "Pictures/Photos Library.photoslibrary"};
    QTest::newRow("duplicates stay") << QStringList{"Music", "Music"} << QStringList{"/abs", "Music", "Music"};
    // Empty, "." and ".." names and any containing a ".." step are dropped, leaving only "Desktop"
    // after the custom source.
    QTest::newRow("names that would leave the folder are ignored")
        << QStringList{"", ".", "..", "../etc", "Documents/../..", "Desktop"} << QStringList{"/abs", "Desktop"};
    QTest::newRow("unknown plain names are kept") << QStringList{"Projects"} << QStringList{"/abs", "Projects"};
}

void tst_ProtectedSources::sources()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);

    // The custom source is built with false as its third argument, and the test still expects it
    // first and equal as stored.
    const BackupSource custom(QUuid::createUuid(), QUrl::fromLocalFile("/abs"), false);
    AppConfiguration config;
    config.customSources = {custom};
    config.enabledRecommendedFolders = names;

    const QList<BackupSource> sources = SorvaneCLI::protectedSources(config);
    QStringList paths;
    for (const BackupSource &s : sources)
        paths << s.url.toLocalFile().replace(m_home.path() + "/", QString());
    QCOMPARE(paths, expected);
    QCOMPARE(sources.first(), custom); // kept as stored, switched off or not
    // Index 0 is the custom source and is skipped: from index 1 on, every source made from a
    // folder name must be enabled.
    for (qsizetype i = 1; i < sources.size(); ++i)
        QVERIFY(sources.at(i).isEnabled);
}

void tst_ProtectedSources::freshIdsOnEveryCall()
{
    AppConfiguration config;
    config.enabledRecommendedFolders = {"Documents"};
    const QUuid first = SorvaneCLI::protectedSources(config).first().id;
    const QUuid second = SorvaneCLI::protectedSources(config).first().id;
    QVERIFY(!first.isNull());
    QVERIFY(first != second);
}

QTEST_GUILESS_MAIN(tst_ProtectedSources)
#include "tst_ProtectedSources.moc"
