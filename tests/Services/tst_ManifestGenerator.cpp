/*
 * Tests ManifestGenerator and BackupManifest. It checks how installed applications are listed from
 * a folder, and how generate gathers machine name, shell, OS text, sources, destination,
 * applications and dotfile presence from a BackupJob. It also checks that the encoded file has
 * sorted members and whole-second dates, and which altered JSON documents decodeFile accepts. The
 * applications folder and the machine name override are process-wide settings changed by some
 * tests, so cleanup puts them back after each test function.
 */
#include "BackupFixture.h"
#include "JsonMember.h"
#include "Models/BackupManifest.h"
#include "Platform/System/MachineInfo.h"
#include "Services/ManifestGenerator.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

class tst_ManifestGenerator : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void listsApplicationsOneLevelDeepSorted();
    void generateGathersTheMachine_data();
    void generateGathersTheMachine();
    void fileHasSortedMembersAndWholeSeconds();
    void decodeFile_data();
    void decodeFile();
    void codingKeys();
};

// Restoring both settings keeps one test's overrides from leaking into later tests.
void tst_ManifestGenerator::cleanup()
{
    ManifestGenerator::setApplicationsFolder(QStringLiteral("/Applications"));
    Platform::setMachineNameOverride(std::nullopt);
}

// Only names ending in lower-case ".app" directly inside the folder are listed. Shout.APP, the
// nested Inner.app and Readme.txt are skipped. Tool.app.app lists as "Tool".
void tst_ManifestGenerator::listsApplicationsOneLevelDeepSorted()
{
    QTemporaryDir dir;
    for (const char *app : {"Notes.app", "Zebra.app", "atlas.app", "Tool.app.app", "Ünïcode.app"})
        QVERIFY(TestFiles::makeDir(dir.path() + "/" + app + "/Contents"));
    QVERIFY(TestFiles::makeDir(dir.path() + "/Utilities/Inner.app"));
    QVERIFY(TestFiles::makeDir(dir.path() + "/Shout.APP"));
    QVERIFY(TestFiles::write(dir.path() + "/Readme.txt", "x"));
    QVERIFY(TestFiles::makeDir(dir.path() + "/.Hidden.app"));
    // Capitals before lower case, plain scalar order; a hidden entry counts like the others.
    QCOMPARE(ManifestGenerator::installedApplications(dir.path()),
             (QStringList{".Hidden", "Notes", "Tool", "Zebra", "atlas", "Ünïcode"}));
    // A missing folder gives an empty list, not a failure.
    QCOMPARE(ManifestGenerator::installedApplications(dir.path() + "/missing"), QStringList());
    // The folder setting may name the applications through a link.
    QVERIFY(QFile::link(dir.path(), dir.path() + "/Utilities/Everything"));
    QCOMPARE(ManifestGenerator::installedApplications(dir.path() + "/Utilities/Everything"),
             (QStringList{".Hidden", "Notes", "Tool", "Zebra", "atlas", "Ünïcode"}));
}

// A shell that is not set is reported as "unknown", but an empty one stays empty. An empty machine
// name becomes "Unknown Mac".
void tst_ManifestGenerator::generateGathersTheMachine_data()
{
    QTest::addColumn<QByteArray>("shell"); // "<unset>" for no variable
    QTest::addColumn<QString>("machine");
    QTest::addColumn<QString>("shellInfo");
    QTest::addColumn<QString>("deviceName");
    QTest::newRow("usual") << QByteArray("/bin/zsh") << "Jane's Laptop"
                           << "/bin/zsh"
                           << "Jane's Laptop";
    QTest::newRow("no shell, no name") << QByteArray("<unset>") << ""
                                       << "unknown"
                                       << "Unknown Mac";
    QTest::newRow("empty shell") << QByteArray("") << "box"
                                 << ""
                                 << "box";
}

void tst_ManifestGenerator::generateGathersTheMachine()
{
    QFETCH(QByteArray, shell);
    QFETCH(QString, machine);
    QFETCH(QString, shellInfo);
    QFETCH(QString, deviceName);

    TestHome home;
    QVERIFY(TestFiles::makeDir(home.path() + "/.ssh"));
    QVERIFY(TestFiles::write(home.path() + "/.bash_profile", "export X=1"));
    // .gitconfig is a dangling link, and it must count as absent, just like the missing .zshrc.
    // The .ssh folder counts as present.
    QVERIFY(QFile::link(home.path() + "/missing-target", home.path() + "/.gitconfig"));
    QTemporaryDir apps;
    QVERIFY(TestFiles::makeDir(apps.path() + "/Mail.app"));
    ManifestGenerator::setApplicationsFolder(apps.path());
    Platform::setMachineNameOverride(machine);
    // SHELL and whether it was set are saved so the variable can be put back exactly.
    const QByteArray savedShell = qgetenv("SHELL");
    const bool hadShell = qEnvironmentVariableIsSet("SHELL");
    if (shell == "<unset>")
        qunsetenv("SHELL");
    else
        qputenv("SHELL", shell);

    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1765000000123, Qt::UTC);
    // Both sources appear in sourceFolders, including the one built with false. The destination's
    // trailing slash is dropped.
    const BackupJob job({sourceAt("/Users/me/Documents"), sourceAt("/Users/me/Off", false)},
                        destinationAt("/Volumes/Backup/"), when);
    const BackupManifest m = ManifestGenerator::generate(job);

    // SHELL is restored before any QCOMPARE, because a failing compare returns early and would
    // leave the changed variable to later rows.
    if (hadShell)
        qputenv("SHELL", savedShell);
    else
        qunsetenv("SHELL");

    QCOMPARE(m.appVersion, QString("1.0.0-mvp"));
    QCOMPARE(m.deviceName, deviceName);
    QCOMPARE(m.shellInfo, shellInfo);
    QCOMPARE(m.macOSVersion, Platform::systemVersionText());
    QCOMPARE(m.backupDate, when);
    QCOMPARE(m.sourceFolders, (QStringList{"/Users/me/Documents", "/Users/me/Off"}));
    QCOMPARE(m.destinationPath, QString("/Volumes/Backup"));
    QCOMPARE(m.installedApps, QStringList{"Mail"});
    const QMap<QString, bool> dotfiles{{".zshrc", false},
                                       {".bash_profile", true},
                                       {".gitconfig", false},
                                       {".ssh", true}};
    QCOMPARE(m.dotfilesPresent, dotfiles);
    QCOMPARE(m.notes,
             QString(
                 "Application binaries are NOT backed up. This manifest only captures metadata and file presence."));
}

void tst_ManifestGenerator::fileHasSortedMembersAndWholeSeconds()
{
    // The 999 milliseconds in the date test that encoding drops the fraction.
    const BackupManifest m("1.0.0-mvp", "Mac", "Debian 12", QDateTime::fromMSecsSinceEpoch(1765000000999, Qt::UTC),
                           {"/a/b"}, "/dest", {"Notes"}, "/bin/sh", {{".ssh", true}, {".zshrc", false}}, "n");
    const QByteArray bytes = m.encodedFile();
    const QStringList order = {"appVersion",    "backupDate",   "destinationPath", "deviceName", "dotfilesPresent",
                               "installedApps", "macOSVersion", "notes",           "shellInfo",  "sourceFolders"};
    // Each key must first appear after the previous one, which proves the members are written in
    // sorted order.
    qsizetype last = -1;
    for (const QString &key : order) {
        const qsizetype at = bytes.indexOf("\"" + key.toUtf8() + "\"");
        QVERIFY2(at > last, qPrintable(key));
        last = at;
    }
    QVERIFY(bytes.contains("\"2025-12-06T05:46:40Z\""));
    // Slashes in strings are written escaped as "\/".
    QVERIFY(bytes.contains("\"\\/a\\/b\""));
    const auto back = BackupManifest::decodeFile(bytes);
    QVERIFY(back);
    // Decoding gives back the date cut to whole seconds.
    QCOMPARE(back->backupDate, QDateTime::fromSecsSinceEpoch(1765000000, Qt::UTC));
    QCOMPARE(back->dotfilesPresent, m.dotfilesPresent);
    QCOMPARE(back->sourceFolders, m.sourceFolders);
}

// An empty change leaves the encoded manifest as it is.
void tst_ManifestGenerator::decodeFile_data()
{
    QTest::addColumn<QString>("change");   // member to alter
    QTest::addColumn<QJsonValue>("value"); // Undefined removes it
    QTest::addColumn<bool>("reads");
    QTest::newRow("as written") << "" << QJsonValue() << true;
    QTest::newRow("additional member") << "extra" << QJsonValue("x") << true;
    QTest::newRow("slashes unescaped") << "destinationPath" << QJsonValue("/plain/path") << true;
    QTest::newRow("without notes") << "notes" << QJsonValue(QJsonValue::Undefined) << false;
    QTest::newRow("null shell") << "shellInfo" << QJsonValue(QJsonValue::Null) << false;
    // A date with a fractional second is rejected, matching the whole-second form the encoder
    // writes.
    QTest::newRow("date with fraction") << "backupDate" << QJsonValue("2026-01-01T00:00:00.5Z") << false;
    QTest::newRow("apps not an array") << "installedApps" << QJsonValue("Notes") << false;
    QTest::newRow("dotfile not a Boolean") << "dotfilesPresent" << QJsonValue(QJsonObject{{".ssh", 1}}) << false;
    // Dotfile keys are not limited to the names generate checks.
    QTest::newRow("any dotfile names") << "dotfilesPresent" << QJsonValue(QJsonObject{{".vimrc", true}}) << true;
}

void tst_ManifestGenerator::decodeFile()
{
    QFETCH(QString, change);
    QFETCH(QJsonValue, value);
    QFETCH(bool, reads);
    const BackupManifest m("v", "Mac", "OS", QDateTime::fromSecsSinceEpoch(1765000000, Qt::UTC), {"/a"}, "/d", {},
                           "/bin/sh", {{".ssh", false}}, "n");
    const QJsonObject object = change.isEmpty() ? m.toJson() : withMember(m.toJson(), change, value);
    QString error;
    const auto back = BackupManifest::decodeFile(QJsonDocument(object).toJson(), &error);
    QCOMPARE(back.has_value(), reads);
    // The error text is filled exactly when decoding fails.
    QCOMPARE(error.isEmpty(), reads);
    // A JSON array and text that is not JSON are rejected, even with no error pointer given.
    QVERIFY(!BackupManifest::decodeFile("[1, 2]").has_value());
    QVERIFY(!BackupManifest::decodeFile("not json").has_value());
}

void tst_ManifestGenerator::codingKeys()
{
    // There are ten keys, one per encoded member, and each raw value must map back to its key.
    QCOMPARE(allCodingKeys().size(), 10);
    for (BackupManifest::CodingKeys k : allCodingKeys())
        QCOMPARE(codingKeyFromRawValue(rawValue(k)), std::optional(k));
    // Lookup is case-sensitive: "Notes" does not match the notes key.
    QCOMPARE(codingKeyFromRawValue(u"Notes"), std::nullopt);
    QCOMPARE(rawValue(BackupManifest::CodingKeys::macOSVersion), QString("macOSVersion"));
}

QTEST_GUILESS_MAIN(tst_ManifestGenerator)
#include "tst_ManifestGenerator.moc"
