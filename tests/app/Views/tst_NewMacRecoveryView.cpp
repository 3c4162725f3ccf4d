/*
 * Tests of the view that loads a backup's recovery manifest through an open panel and shows its
 * summary, and of the view model behind it. Most tests write bytes into a temporary folder, queue
 * the open panel's answer through ScopedScriptedDialogs, click "loadManifest" and wait until the
 * view model stops loading before checking the manifest, the error text and which child widgets
 * exist. sampleManifest supplies a manifest with markup in its texts, 25 apps and four dotfiles,
 * and manifestBytes turns it into JSON with an optional edit so that a single key can be broken.
 * latestLoadWins and summaryStaysWhileReading swap the reading provider for promises that the test
 * finishes by hand, so it controls when and in what order each read ends.
 */
#include "Components/DialogProvider.h"
#include "Components/ElidedLabel.h"
#include "Models/BackupManifest.h"
#include "Platform/Text/DateText.h"
#include "Services/ManifestGenerator.h"
#include "Views/Restore/ManifestFile.h"
#include "Views/Restore/NewMacRecoveryVM.h"
#include "Views/Restore/NewMacRecoveryView.h"

#include "../ViewTesting.h"
#include "TestHome.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using ViewTesting::labelText;
using ViewTesting::shotPath;

class tst_NewMacRecoveryView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loading_data();
    void loading();
    void specialItemsRefused_data();
    void specialItemsRefused();
    void summaryShowsManifest();
    void stateTransitions();
    void checklistIsFixed();
    void latestLoadWins_data();
    void latestLoadWins();
    void summaryStaysWhileReading();

private:
    // Writes bytes to name under m_dir and returns the full path, or an empty string when the
    // write fails, which loading checks with isEmpty before using it.
    QString writeFile(const QString &name, const QByteArray &bytes);
    // JSON of the sample manifest after change has edited its object; an empty function leaves the
    // sample as it is.
    QByteArray manifestBytes(const std::function<void(QJsonObject &)> &change = {});

    TestHome m_home;
    // Holds every file these tests write; initTestCase fails the whole run if it could not be
    // made.
    QTemporaryDir m_dir;
};

namespace {
// Markup in the device name and the notes checks that file texts are shown as plain text; 25 apps
// are more than the apps line shows.
BackupManifest sampleManifest()
{
    QMap<QString, bool> dotfiles{{".zshrc", true}, {".ssh", false}, {".gitconfig", true}, {".bash_profile", false}};
    QStringList apps;
    // Two-digit numbers ("App 01" to "App 25") keep the names in order as text, so the line's
    // first and last shown names can be matched by prefix and suffix.
    for (int i = 1; i <= 25; ++i)
        apps << QString("App %1").arg(i, 2, 10, QChar('0'));
    return BackupManifest("1.0.0", "Studio <b>Mac</b>", "Version 14.2 (Build 23C64)",
                          QDateTime(QDate(2026, 12, 1), QTime(9, 30), Qt::UTC), {"/Users/me/Documents"},
                          "/Volumes/Backup", apps, "/bin/zsh", dotfiles, "Plain <i>note</i> & more");
}
}

void tst_NewMacRecoveryView::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString tst_NewMacRecoveryView::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    if (!TestFiles::write(path, bytes))
        return {};
    return path;
}

QByteArray tst_NewMacRecoveryView::manifestBytes(const std::function<void(QJsonObject &)> &change)
{
    QJsonObject o = sampleManifest().toJson();
    if (change)
        change(o);
    return QJsonDocument(o).toJson();
}

void tst_NewMacRecoveryView::loading_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QString>("errorContains");

    // The form the backup itself writes.
    BackupJob job({BackupSource(QUuid::createUuid(), QUrl::fromLocalFile(m_home.path() + "/Documents"), true)},
                  BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(m_home.path() + "/Drive")),
                  QDateTime::currentDateTimeUtc());
    // The generator's own output must load, so the reader and the writer of the manifest have to
    // agree on every key and format.
    QTest::newRow("written by a backup") << ManifestGenerator::generate(job).encodedFile() << true << "";
    QTest::newRow("sample") << manifestBytes() << true << "";
    QTest::newRow("extra key ignored") << manifestBytes([](QJsonObject &o) { o["extra"] = 1; }) << true << "";
    QTest::newRow("missing key") << manifestBytes([](QJsonObject &o) { o.remove("shellInfo"); }) << false
                                 << "shellInfo";
    QTest::newRow("null value") << manifestBytes([](QJsonObject &o) { o["notes"] = QJsonValue::Null; }) << false
                                << "notes";
    QTest::newRow("wrong type") << manifestBytes([](QJsonObject &o) { o["installedApps"] = "Safari"; }) << false
                                << "installedApps";
    // A date with milliseconds is refused as well as one that is not ISO; for these rows
    // errorContains names the offending key.
    QTest::newRow("fractional date") << manifestBytes([](QJsonObject &o) {
        o["backupDate"] = "2026-12-01T09:30:00.250Z";
    }) << false << "backupDate";
    QTest::newRow("date not ISO") << manifestBytes([](QJsonObject &o) { o["backupDate"] = "Dec 1, 2026"; }) << false
                                  << "backupDate";
    // An empty errorContains matches any text, so for these rows only the prefix and the presence
    // of some detail after it are checked.
    QTest::newRow("not JSON") << QByteArray("this is not json {") << false << "";
    QTest::newRow("array") << QByteArray("[1,2,3]") << false << "";
    QTest::newRow("empty file") << QByteArray() << false << "";
    // Ten million 'x's plus the JSON around them exceed 10 * 1000 * 1000 bytes; the error must
    // mention the limit as "10 MB".
    QTest::newRow("over 10 MB") << (QByteArray("{\"notes\":\"") + QByteArray(10 * 1000 * 1000, 'x') + "\"}") << false
                                << "10 MB";
}

void tst_NewMacRecoveryView::loading()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, loads);
    QFETCH(QString, errorContains);
    // The data tag names the file, spaces turned to underscores: "missing key" writes
    // "m-missing_key.json".
    const QString path = writeFile(QString("m-%1.json").arg(QTest::currentDataTag()).replace(' ', '_'), bytes);
    QVERIFY(!path.isEmpty());

    AppPlatform::ScopedScriptedDialogs dialogs;
    NewMacRecoveryView view;
    // The next open panel returns this answer; the request it records is checked below to allow
    // exactly one file and no folders.
    dialogs->openAnswers << QList<QUrl>{QUrl::fromLocalFile(path)};
    view.findChild<QPushButton *>("loadManifest")->click();
    QTRY_VERIFY(!view.viewModel()->isLoading());
    QCOMPARE(dialogs->openRequests.size(), 1);
    const AppPlatform::OpenPanelRequest request = dialogs->openRequests.first();
    QVERIFY(request.canChooseFiles && !request.canChooseDirectories && !request.allowsMultipleSelection);
    QCOMPARE(request.prompt, QString("Load"));
    QCOMPARE(request.message, QString("Select the recovery-manifest.json from your backup."));

    QCOMPARE(view.manifestData().has_value(), loads);
    QCOMPARE(view.loadError().has_value(), !loads);
    QCOMPARE(view.findChild<QWidget *>("manifestSummary") != nullptr, loads);
    if (!loads) {
        QVERIFY(view.loadError()->startsWith("Could not read manifest: "));
        QVERIFY2(view.loadError()->contains(errorContains), qPrintable(*view.loadError()));
        // The message must carry some detail after its fixed prefix, even for rows whose
        // errorContains is empty.
        QVERIFY(view.loadError()->size() > QString("Could not read manifest: ").size());
        QCOMPARE(labelText(&view, "loadError"), *view.loadError());
    }
}

void tst_NewMacRecoveryView::specialItemsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("pipe") << "pipe";
    QTest::newRow("folder") << "folder";
}

// An item that is not a regular file is refused at once: a pipe with no writer would otherwise
// hold the window on opening.
void tst_NewMacRecoveryView::specialItemsRefused()
{
    QFETCH(QString, kind);
    const QString path = m_dir.filePath(kind + "-manifest.json");
    // mkfifo makes a named pipe readable and writable by its owner only (0600); the other row puts
    // a folder at the same path.
    if (kind == "pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QDir().mkpath(path));
    AppPlatform::ScopedScriptedDialogs dialogs;
    NewMacRecoveryView view;
    dialogs->openAnswers << QList<QUrl>{QUrl::fromLocalFile(path)};
    view.findChild<QPushButton *>("loadManifest")->click();
    QTRY_VERIFY(!view.viewModel()->isLoading());
    QVERIFY(!view.manifestData());
    QVERIFY(view.loadError());
    QCOMPARE(*view.loadError(), QString("Could not read manifest: The chosen item is not a regular file."));
}

void tst_NewMacRecoveryView::summaryShowsManifest()
{
    const QString path = writeFile("sample.json", sampleManifest().encodedFile());
    AppPlatform::ScopedScriptedDialogs dialogs;
    NewMacRecoveryView view;
    view.resize(900, 1100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.grab().save(shotPath("recovery-empty"));
    dialogs->openAnswers << QList<QUrl>{QUrl::fromLocalFile(path)};
    view.findChild<QPushButton *>("loadManifest")->click();
    QTRY_VERIFY(view.findChild<QWidget *>("manifestSummary"));
    view.grab().save(shotPath("recovery-loaded"));

    QStringList values;
    // The info values come in the order device name, macOS version, backup date formatted by
    // DateText, shell.
    for (QLabel *l : view.findChildren<QLabel *>("infoValue"))
        values << l->text();
    const BackupManifest m = sampleManifest();
    QCOMPARE(values, QStringList({m.deviceName, m.macOSVersion, Platform::DateText::longDateShortTime(m.backupDate),
                                  m.shellInfo}));
    // Texts from the file are plain text: markup in a device name or note shows as written.
    for (QLabel *l : view.findChildren<QLabel *>())
        QCOMPARE(l->textFormat(), Qt::PlainText);

    QStringList dotfiles;
    for (QLabel *l : view.findChildren<QLabel *>("dotfileName"))
        dotfiles << l->text();
    // The QMap keeps its keys in sorted order, so the dotfile rows are expected in that order, not
    // in the order they were written.
    QCOMPARE(dotfiles, QStringList({".bash_profile", ".gitconfig", ".ssh", ".zshrc"}));
    QCOMPARE(labelText(&view, "appsHeading"), QString("Apps on previous Mac (25)"));
    auto *appsLabel = view.findChild<ElidedLabel *>("appsLine");
    QVERIFY(appsLabel);
    const QString apps = appsLabel->text();
    // Of the 25 apps the line holds 20 names, joined by 19 "  ·  " separators, from "App 01" to
    // "App 20".
    QCOMPARE(apps.count(QString::fromUtf8("  \u00B7  ")), 19);
    QVERIFY(apps.startsWith("App 01  "));
    QVERIFY(apps.endsWith("App 20"));
    QCOMPARE(labelText(&view, "notes"), m.notes);
}

void tst_NewMacRecoveryView::stateTransitions()
{
    const QString good = writeFile("good.json", sampleManifest().encodedFile());
    const QString bad = writeFile("bad.json", "{}");
    AppPlatform::ScopedScriptedDialogs dialogs;
    NewMacRecoveryView view;
    auto *load = view.findChild<QPushButton *>("loadManifest");

    dialogs->openAnswers << QList<QUrl>{QUrl::fromLocalFile(bad)};
    load->click();
    QTRY_VERIFY(!view.viewModel()->isLoading());
    QVERIFY(view.loadError() && !view.manifestData());

    dialogs->openAnswers << QList<QUrl>{QUrl::fromLocalFile(good)};
    load->click();
    QTRY_VERIFY(!view.viewModel()->isLoading());
    // A turn of the event loop lets the view rebuild its widgets before the error row is checked
    // to be gone.
    QCoreApplication::processEvents();
    QVERIFY(!view.loadError() && view.manifestData());
    QVERIFY(!view.findChild<QWidget *>("loadErrorRow"));

    // A cancelled panel keeps the summary.
    load->click();
    QVERIFY(view.manifestData());

    // A missing file replaces the summary shown with an error row.
    dialogs->openAnswers << QList<QUrl>{QUrl::fromLocalFile(m_dir.filePath("missing.json"))};
    load->click();
    QTRY_VERIFY(!view.viewModel()->isLoading());
    QCoreApplication::processEvents();
    QVERIFY(view.loadError() && !view.manifestData());
    QVERIFY(!view.findChild<QWidget *>("manifestSummary"));
    view.resize(900, 900);
    view.grab().save(shotPath("recovery-error"));
}

void tst_NewMacRecoveryView::checklistIsFixed()
{
    NewMacRecoveryView view;
    QCOMPARE(view.steps().size(), 3);
    QStringList titles, icons;
    for (const auto &s : view.steps()) {
        titles << s.title;
        icons << s.icon;
    }
    QCOMPARE(titles,
             QStringList({"Restore personal files", "Rebuild your app environment", "Review your setup checklist"}));
    QCOMPARE(icons, QStringList({"doc.fill", "terminal.fill", "checklist"}));
    QCOMPARE(view.findChildren<QWidget *>("stepCard").size(), 3);
    // No apps give an empty apps line.
    QCOMPARE(ManifestFile::appsLine({}), QString());
}

void tst_NewMacRecoveryView::latestLoadWins_data()
{
    QTest::addColumn<bool>("olderEndsFirst");
    QTest::newRow("older ends first") << true;
    QTest::newRow("older ends last") << false;
}

// A manifest picked again before the first one was read: only the later pick is shown, whichever
// read ends first.
void tst_NewMacRecoveryView::latestLoadWins()
{
    QFETCH(bool, olderEndsFirst);
    QList<std::shared_ptr<QPromise<ManifestFile::Loaded>>> reads;
    NewMacRecoveryVM vm;
    // Each load gets a started but unfinished promise, so the test decides when each read ends and
    // with what result.
    vm.setProvider([&](const QString &) {
        reads << std::make_shared<QPromise<ManifestFile::Loaded>>();
        reads.last()->start();
        return reads.last()->future();
    });
    vm.load("older.json");
    vm.load("newer.json");
    QCOMPARE(reads.size(), 2);
    const auto finish = [&](int which, const ManifestFile::Loaded &loaded) {
        reads.at(which)->addResult(loaded);
        reads.at(which)->finish();
    };
    const ManifestFile::Loaded older{std::nullopt, "Could not read manifest: older"};
    const ManifestFile::Loaded newer{sampleManifest(), QString()};
    if (olderEndsFirst) {
        finish(0, older);
        // The older read's end is delivered, yet the model keeps loading and shows no error,
        // because a later pick is still being read.
        QVERIFY(ViewTesting::endHeard(reads.at(0)->future()));
        QVERIFY(vm.isLoading());
        QVERIFY(!vm.loadError());
    }
    finish(1, newer);
    QTRY_VERIFY(!vm.isLoading());
    // Here the older failure arrives after the newer manifest has been shown and must not replace
    // it.
    if (!olderEndsFirst) {
        finish(0, older);
        QVERIFY(ViewTesting::endHeard(reads.at(0)->future()));
    }
    QVERIFY(vm.manifest());
    QCOMPARE(vm.manifest()->deviceName, sampleManifest().deviceName);
    QVERIFY(!vm.loadError());
}

// A manifest on a slow disk: the summary shown stays until the next one has been read.
void tst_NewMacRecoveryView::summaryStaysWhileReading()
{
    const QString good = writeFile("shown.json", sampleManifest().encodedFile());
    AppPlatform::ScopedScriptedDialogs dialogs;
    QPromise<ManifestFile::Loaded> slow;
    NewMacRecoveryView view;
    auto *load = view.findChild<QPushButton *>("loadManifest");
    dialogs->openAnswers << QList<QUrl>{QUrl::fromLocalFile(good)};
    load->click();
    QTRY_VERIFY(view.findChild<QWidget *>("manifestSummary"));

    slow.start();
    // Swapped in after the first load, so the next read hangs until slow is finished by hand.
    view.viewModel()->setProvider([&](const QString &) { return slow.future(); });
    dialogs->openAnswers << QList<QUrl>{QUrl::fromLocalFile(m_dir.filePath("missing.json"))};
    load->click();
    // Right after the click the model is loading, and after a turn of the event loop the old
    // summary is still shown.
    QVERIFY(view.viewModel()->isLoading());
    QCoreApplication::processEvents();
    QVERIFY(view.findChild<QWidget *>("manifestSummary"));
    slow.addResult(ManifestFile::Loaded{std::nullopt, "Could not read manifest: gone"});
    slow.finish();
    // Once the failed read ends, the error row appears and the summary goes.
    QTRY_VERIFY(view.findChild<QWidget *>("loadErrorRow"));
    QTRY_VERIFY(!view.findChild<QWidget *>("manifestSummary"));
}

QTEST_MAIN(tst_NewMacRecoveryView)
#include "tst_NewMacRecoveryView.moc"
