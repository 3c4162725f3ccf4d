/*
 * Tests the "apps" command in-process against bundles made under a throw-away home. initTestCase
 * builds four bundles and an alias link, then writes a shell script that prints fixed metadata for
 * each bundle. It points the process-wide application folders and metadata lister at them, and
 * cleanupTestCase clears both. run() calls SorvaneCLI::runApps with standard output captured and
 * returns what it printed. listing compares the text report byte for byte, while filter and json
 * parse the JSON form.
 */
#include "AppBundle.h"
#include "CliFixtures.h"
#include "SorvaneCLI.h"
#include "StdoutCapture.h"
#include "TestHome.h"

#include "Platform/System/ApplicationFolders.h"
#include "Platform/System/MetadataLister.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// The "apps" command over a fixture application folder, with a stand-in metadata lister that
// reports fixed usage for each application.
class tst_AppsCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void listing();
    void filter_data();
    void filter();
    void json();

private:
    void addApp(const QString &name, const QString &mdlsOutput);
    QByteArray run(const QStringList &args, bool isJSON);

    TestHome m_home;
    QString m_apps;
    QString m_lister;
    QString m_listerCases;
};

// Makes a bundle with identifier "com.example.<name>", display name `name` and version 2.1. It
// also appends one case arm to the script text, which initTestCase writes only after every app is
// added.
void tst_AppsCommand::addApp(const QString &name, const QString &mdlsOutput)
{
    QVERIFY(makeBundle(m_apps + '/' + name + ".app", {{"CFBundleIdentifier", "com.example." + name},
                                                      {"CFBundleName", name},
                                                      {"CFBundleShortVersionString", "2.1"}}));
    // The arm matches any path ending in "/<name>.app". `mdlsOutput` is printf's format, so its
    // literal "\n" pairs become line breaks when the script runs.
    m_listerCases += QStringLiteral("  */%1.app) printf '%2' ;;\n").arg(name, mdlsOutput);
}

void tst_AppsCommand::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_apps = m_home.path() + "/Apps";
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto stamp = [](const QDateTime &d) { return d.toString("yyyy-MM-dd HH:mm:ss +0000"); };
    // Every app but Delta was added 400 days ago; Delta's 5 days make it the one app in the NEW
    // group.
    const QString oldAdded = "kMDItemDateAdded = " + stamp(now.addDays(-400)) + "\\n";
    // Alpha, used a minute ago with a seven-digit count, is the only app with a last-used date and
    // the only ACTIVE one.
    addApp("Alpha", "kMDItemLastUsedDate = " + stamp(now.addSecs(-60)) + "\\nkMDItemUseCount = 1234567\\n" + oldAdded);
    addApp("Beta", "kMDItemUseCount = 0\\n" + oldAdded);
    addApp("Gamma", "kMDItemUseCount = 10\\n" + oldAdded);
    addApp("Delta", "kMDItemUseCount = 3\\nkMDItemDateAdded = " + stamp(now.addDays(-5)) + "\\n");
    // A link to Alpha named before it: the tool lists Alpha where it lies, once, as the window does.
    QVERIFY(QFile::link("Alpha.app", m_apps + "/Alias.app"));
    m_lister = m_home.path() + "/fake-mdls";
    // The script walks its arguments to keep the last one, the bundle path, and selects the arm by
    // it. A non-empty result is taken as the script having been written.
    QVERIFY(!TestFiles::writeScript(m_lister,
                                    ("for last; do :; done\ncase \"$last\" in\n" + m_listerCases + "esac").toUtf8())
                 .isEmpty());
    // These settings outlast the test case, which is why cleanupTestCase resets both to empty.
    Platform::setApplicationFolders({m_apps});
    Platform::setMetadataListerProgram(m_lister);
}

void tst_AppsCommand::cleanupTestCase()
{
    Platform::setApplicationFolders({});
    Platform::setMetadataListerProgram({});
}

QByteArray tst_AppsCommand::run(const QStringList &args, bool isJSON)
{
    StdoutCapture captured;
    // Nothing is read from standard input, so any question the command asked would get no answer.
    const int status = SorvaneCLI::runApps({.arguments = args, .isJSON = isJSON});
    const QByteArray text = captured.written();
    // A non-zero status only warns, so the output comparison still shows what went wrong.
    if (status != 0)
        qWarning("apps ended with %d", status);
    return text;
}

void tst_AppsCommand::listing()
{
    // Groups come rarely used first and active last; a long count and a long date are cut.
    QCOMPARE(run({}, false), QByteArray("Scanning apps\xe2\x80\xa6\n"
                                        "\n=== App Analysis (4 apps) ===\n\n"
                                        "\xe2\x94\x80\xe2\x94\x80 RARELY USED (1) \xe2\x94\x80\xe2\x94\x80\n"
                                        "  \xc3\x97"
                                        "0     Never           Beta\n"
                                        "\n"
                                        "\xe2\x94\x80\xe2\x94\x80 UNKNOWN (1) \xe2\x94\x80\xe2\x94\x80\n"
                                        "  \xc3\x97"
                                        "10    Never           Gamma\n"
                                        "\n"
                                        "\xe2\x94\x80\xe2\x94\x80 NEW (1) \xe2\x94\x80\xe2\x94\x80\n"
                                        "  \xc3\x97"
                                        "3     Never           Delta\n"
                                        "\n"
                                        "\xe2\x94\x80\xe2\x94\x80 ACTIVE (1) \xe2\x94\x80\xe2\x94\x80\n"
                                        "  \xc3\x97"
                                        "12345 Today           Alpha\n"
                                        "\n"
                                        "Tip: Use `sorvane apps --filter forgotten` to narrow results.\n"));
}

void tst_AppsCommand::filter_data()
{
    QTest::addColumn<QStringList>("args");
    // No current row leaves it empty; the all-apps branch of filter() waits for such a row.
    QTest::addColumn<QString>("onlyApp"); // empty: every application is listed
    QTest::newRow("case name") << QStringList{"--filter", "forgotten"} << "Beta";
    QTest::newRow("display text with a space") << QStringList{"--filter", "Rarely Used"} << "Beta";
    QTest::newRow("display text in capitals") << QStringList{"--filter", "RARELY USED"} << "Beta";
    QTest::newRow("camel-case case name") << QStringList{"--filter", "dailyDriver"} << "Alpha";
    QTest::newRow("active") << QStringList{"--filter", "active"} << "Alpha";
    QTest::newRow("ACTIVE") << QStringList{"--filter", "ACTIVE"} << "Alpha";
    // This row also passes --json itself, on top of run() asking for JSON, and must give the same
    // answer.
    QTest::newRow("new") << QStringList{"--json", "--filter", "new"} << "Delta";
}

void tst_AppsCommand::filter()
{
    QFETCH(QStringList, args);
    QFETCH(QString, onlyApp);
    const QJsonArray apps = QJsonDocument::fromJson(run(args, true)).array();
    QStringList names;
    for (const QJsonValue &app : apps)
        names << app.toObject().value("name").toString();
    // Sorting makes the check independent of the order the array comes in.
    names.sort();
    const QStringList expected = onlyApp.isEmpty() ? QStringList{"Alpha", "Beta", "Delta", "Gamma"}
                                                   : QStringList{onlyApp};
    QCOMPARE(names, expected);
}

void tst_AppsCommand::json()
{
    const QJsonArray apps = QJsonDocument::fromJson(run({}, true)).array();
    QCOMPARE(apps.size(), 4);
    for (const QJsonValue &value : apps) {
        const QJsonObject app = value.toObject();
        QStringList expected{"bundleID", "category", "name", "path", "summary", "useCount", "version"};
        // Inserting at index 2 keeps the list sorted: bundleID, category, lastUsed, name, and so
        // on.
        if (app.value("name").toString() == u"Alpha")
            expected.insert(2, "lastUsed");
        QCOMPARE(sortedKeys(app), expected);
        QCOMPARE(app.value("version").toString(), QStringLiteral("2.1"));
        // The alias link resolves to Alpha, so no entry carries the path "Alias.app".
        QCOMPARE(app.value("path").toString(), m_apps + '/' + app.value("name").toString() + ".app");
        if (app.value("name").toString() == u"Alpha") {
            QCOMPARE(app.value("category").toString(), QStringLiteral("Active"));
            QCOMPARE(app.value("useCount").toInteger(), 1234567);
            // Alpha's last use was set one minute before setup, so a one-hour window allows for
            // slow runs and rounding.
            QVERIFY(qAbs(app.value("lastUsed").toDouble() - QDateTime::currentSecsSinceEpoch()) < 3600);
        }
    }
}

QTEST_GUILESS_MAIN(tst_AppsCommand)
#include "tst_AppsCommand.moc"
