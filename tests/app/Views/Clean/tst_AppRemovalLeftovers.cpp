#include "../../ChangingWhileAsked.h"
#include "../../ViewTesting.h"
#include "Components/DialogProvider.h"
#include "Platform/Folders/Trash.h"
#include "Platform/System/ApplicationFolders.h"
#include "Services/ActivityStore.h"
#include "Views/Clean/AppDetailVM.h"

#include "AppBundle.h"
#include "AppFixtures.h"
#include "EarlierMoves.h"
#include "TestHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QtTest>

// Which leftovers go when an application is removed with its files, with the real leftover
// scanner, the real Trash and the activity log on disk: what the panel lists for an application
// is what goes with it, and nothing another application still uses does.
class tst_AppRemovalLeftovers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void listedLeftoversGo_data();
    void listedLeftoversGo();
    void linkTakesNoLeftovers_data();
    void linkTakesNoLeftovers();
    void bundleSwappedForLinkWhileAsked();

private:
    QString home(const QString &relative) const { return m_home.path() + "/" + relative; }
    AppInfo installedApp(const QString &name, const QString &bundleID, const QString &bundle);
    // Lists the leftovers of `app` as the panel does, answers the question with `answer` and
    // gives the question's message.
    QString removeWithLeftovers(AppDetailVM &vm, int answer = 0);
    QJsonArray activityLog() const;

    TestHome m_home; // before the activity store is first used
    QTemporaryDir m_system;
};

void tst_AppRemovalLeftovers::initTestCase()
{
    QVERIFY(m_home.isValid() && m_system.isValid());
    Platform::setSystemLibraryFolder(m_system.path());
}

void tst_AppRemovalLeftovers::init()
{
    clearEarlierMoves(m_home, {"Library", "Applications", "Elsewhere"});
}

AppInfo tst_AppRemovalLeftovers::installedApp(const QString &name, const QString &bundleID, const QString &bundle)
{
    const QString path = home(bundle);
    if (!QFileInfo(path).isSymLink())
        makeBundle(path, {{"CFBundleIdentifier", bundleID}, {"CFBundleName", name}});
    return AppFixtures::app(name, 400, 3, std::nullopt, path, bundleID);
}

QString tst_AppRemovalLeftovers::removeWithLeftovers(AppDetailVM &vm, int answer)
{
    vm.loadLeftovers();
    if (!QTest::qWaitFor([&] { return !vm.isLoadingLeftovers(); }))
        return QStringLiteral("<the leftover scan did not finish>");
    auto provider = std::make_unique<ChangingWhileAsked>();
    provider->confirmationAnswers.append(answer);
    ChangingWhileAsked *asked = provider.get();
    auto previous = AppPlatform::DialogProvider::install(std::move(provider));
    const auto restore = qScopeGuard([&] { AppPlatform::DialogProvider::install(std::move(previous)); });
    vm.requestRemoval();
    if (!QTest::qWaitFor([&] { return !vm.isRemoving(); }))
        return QStringLiteral("<the removal did not end>");
    return asked->confirmationRequests.isEmpty() ? QString() : asked->confirmationRequests.first().message;
}

QJsonArray tst_AppRemovalLeftovers::activityLog() const
{
    return ViewTesting::activityLog();
}

// Two installed editions of one program whose identifiers extend one another: each one's
// removal takes exactly the files its panel lists, and leaves the other's where they are.
void tst_AppRemovalLeftovers::listedLeftoversGo_data()
{
    QTest::addColumn<bool>("removeLite");
    QTest::addColumn<QStringList>("own");    // the removed edition's files, relative to the Library
    QTest::addColumn<QStringList>("others"); // the edition that stays
    const QStringList editor{"Preferences/com.example.photoeditor.plist",
                             "Group Containers/group.com.example.photoeditor"};
    const QStringList lite{"Preferences/com.example.photoeditor.lite.plist",
                           "Group Containers/group.com.example.photoeditor.lite"};
    QTest::newRow("the plain edition") << false << editor << lite;
    QTest::newRow("the light edition") << true << lite << editor;
}

void tst_AppRemovalLeftovers::listedLeftoversGo()
{
    QFETCH(bool, removeLite);
    QFETCH(QStringList, own);
    QFETCH(QStringList, others);
    for (const QString &file : own + others)
        QVERIFY(TestFiles::write(home("Library/" + file + (file.endsWith(".plist") ? "" : "/data")), "x"));
    const AppInfo editor = installedApp("Photo Editor", "com.example.photoeditor", "Applications/PhotoEditor.app");
    const AppInfo lite =
        installedApp("Photo Editor Lite", "com.example.photoeditor.lite", "Applications/PhotoEditorLite.app");
    const AppInfo removed = removeLite ? lite : editor;
    AppDetailVM vm(removed, {}, [&] { return QList<AppInfo>{editor, lite}; });
    const QString message = removeWithLeftovers(vm);

    QStringList listed;
    for (const AppLeftover &leftover : vm.leftovers())
        listed << leftover.url.toLocalFile().mid(home("Library/").size());
    listed.sort();
    QStringList expected = own;
    expected.sort();
    QCOMPARE(listed, expected);
    QVERIFY2(!message.contains("stays where it is"), qPrintable(message));
    QVERIFY(!QFileInfo::exists(removed.url().toLocalFile()));
    for (const QString &file : own)
        QVERIFY2(!QFileInfo::exists(home("Library/" + file)), qPrintable(file));
    for (const QString &file : others)
        QVERIFY2(QFileInfo::exists(home("Library/" + file)), qPrintable(file));
    QVERIFY(vm.leftoversThatStayed().isEmpty());
    QCOMPARE(activityLog().first().toObject().value("itemCount").toInteger(), qint64(3));
}

// An entry that is a symbolic link to a bundle (listed by an older scan, or leading to a bundle
// kept outside the application folders): its removal moves the link alone, and the bundle it
// leads to keeps its files. The question says why they stay.
void tst_AppRemovalLeftovers::linkTakesNoLeftovers_data()
{
    QTest::addColumn<QString>("target"); // relative to the home folder
    QTest::newRow("a link beside its bundle") << "Applications/Zed.app";
    QTest::newRow("a link to a bundle outside the application folders") << "Elsewhere/Zed.app";
}

void tst_AppRemovalLeftovers::linkTakesNoLeftovers()
{
    QFETCH(QString, target);
    const QStringList files{"Preferences/com.example.zed.plist", "Caches/com.example.zed/cache.db"};
    for (const QString &file : files)
        QVERIFY(TestFiles::write(home("Library/" + file), "settings"));
    QVERIFY(makeBundle(home(target), {{"CFBundleIdentifier", "com.example.zed"}, {"CFBundleName", "Zed"}}));
    QVERIFY(TestFiles::makeDir(home("Applications")));
    QVERIFY(QFile::link(home(target), home("Applications/Alias.app")));
    const AppInfo alias = installedApp("Zed", "com.example.zed", "Applications/Alias.app");
    AppDetailVM vm(alias, {}, [&] { return QList<AppInfo>{alias}; });
    QList<AppInfo> removed;
    connect(&vm, &AppDetailVM::removed, this, [&](const AppInfo &app) { removed << app; });
    const QString message = removeWithLeftovers(vm);

    QCOMPARE(vm.leftovers().size(), 2);
    QTRY_COMPARE(removed.size(), 1); // once the entry is written
    QVERIFY(QFileInfo(Platform::homeTrashFilesFolder() + "/Alias.app").isSymLink());
    QVERIFY(QFileInfo(home(target + "/Contents/Info.plist")).isFile());
    for (const QString &file : files)
        QCOMPARE(TestFiles::read(home("Library/" + file)), QByteArray("settings"));
    QVERIFY2(!message.contains("will also be moved to Trash"), qPrintable(message));
    const QString why = "is only a symbolic link to \"" + home(target) + "\", which stays and uses it.";
    QCOMPARE(message.count(why), 2);
    QCOMPARE(vm.leftoversThatStayed().size(), 2);
    for (const QString &line : vm.leftoversThatStayed())
        QVERIFY2(line.endsWith(why), qPrintable(line));
    QCOMPARE(activityLog().first().toObject().value("itemCount").toInteger(), qint64(1));
}

// The bundle swapped, while the question is open, for a link to a copy kept elsewhere: the link
// goes (what stood there), the leftovers stay with the copy, and the notice after the removal
// says why.
void tst_AppRemovalLeftovers::bundleSwappedForLinkWhileAsked()
{
    const QStringList files{"Preferences/com.example.zed.plist", "Caches/com.example.zed/cache.db"};
    for (const QString &file : files)
        QVERIFY(TestFiles::write(home("Library/" + file), "settings"));
    QVERIFY(makeBundle(home("Elsewhere/Zed.app"), {{"CFBundleIdentifier", "com.example.zed"}}));
    const AppInfo zed = installedApp("Zed", "com.example.zed", "Applications/Zed.app");
    AppDetailVM vm(zed, {}, [&] { return QList<AppInfo>{zed}; });
    vm.loadLeftovers();
    QTRY_VERIFY(!vm.isLoadingLeftovers());
    QCOMPARE(vm.leftovers().size(), 2);

    auto provider = ChangingWhileAsked::swappingForLink(home("Applications/Zed.app"), home("Elsewhere/Zed.app"), 0);
    auto previous = AppPlatform::DialogProvider::install(std::move(provider));
    const auto restore = qScopeGuard([&] { AppPlatform::DialogProvider::install(std::move(previous)); });
    vm.requestRemoval();
    QTRY_VERIFY(!vm.isRemoving());

    QVERIFY(QFileInfo(Platform::homeTrashFilesFolder() + "/Zed.app").isSymLink());
    QVERIFY(QFileInfo(home("Elsewhere/Zed.app/Contents/Info.plist")).isFile());
    QVERIFY(QFileInfo(home("Applications/Zed.app.listed/Contents/Info.plist")).isFile());
    for (const QString &file : files)
        QCOMPARE(TestFiles::read(home("Library/" + file)), QByteArray("settings"));
    QCOMPARE(vm.leftoversThatStayed().size(), 2);
    for (const QString &line : vm.leftoversThatStayed())
        QVERIFY2(line.endsWith("\"" + home("Applications/Zed.app")
                               + "\" was no longer a folder when it was moved, so "
                                 "only what stood in its place went to the Trash."),
                 qPrintable(line));
    const QJsonObject entry = activityLog().first().toObject();
    QCOMPARE(entry.value("detail").toString(), QString("App + 0 leftover files moved to Trash"));
    QCOMPARE(entry.value("itemCount").toInteger(), qint64(1));
}

QTEST_MAIN(tst_AppRemovalLeftovers)
#include "tst_AppRemovalLeftovers.moc"
