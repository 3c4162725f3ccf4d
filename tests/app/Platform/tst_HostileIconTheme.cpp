// Icon themes in the user's data folder that are not what they claim to be: an index that is a
// pipe, a device or far too large, lists far longer than any real theme's, chains of parents that
// go round or go on and on, and folders that lie outside the theme. The window must neither wait
// on them nor read outside the theme; a theme refused is never handed to Qt either.
#include "Platform/IconThemeIndex.h"
#include "Platform/IconThemeLookup.h"
#include "Platform/SymbolIcons.h"
#include "TestHome.h"

#include <QIcon>
#include <QImage>
#include <QtConcurrent>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace AppPlatform;

namespace {

QByteArray index(const QByteArray &directories, const QByteArray &inherits = "hicolor", const QByteArray &sections = "")
{
    return "[Icon Theme]\nName=T\nInherits=" + inherits + "\nDirectories=" + directories + "\n\n" + sections;
}

QByteArray fixedFolder(const QByteArray &path)
{
    return "[" + path + "]\nContext=Places\nSize=16\nType=Fixed\n\n";
}

// Runs what may block on a pipe on a thread of its own, so that a fault shows as a failure, not
// as a test that never ends; a pipe left waiting is then opened for writing to let it go.
template <typename F>
bool doneInTime(F work, const QString &pipe = QString())
{
    QFuture<void> running = QtConcurrent::run(work);
    if (QTest::qWaitFor([&] { return running.isFinished(); }, 10000))
        return true;
    if (!pipe.isEmpty()) {
        const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    running.waitForFinished();
    return false;
}

// How many pixels of a picture are painted (alpha over half).
int painted(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).alpha() > 128;
    return count;
}

}

class tst_HostileIconTheme : public QObject
{
    Q_OBJECT

    TestHome m_home;
    QString theme(const QString &name) const { return m_home.dataHome() + "/icons/" + name; }

private slots:
    void initTestCase();
    void refusedWhole_data();
    void refusedWhole();
    void chains_data();
    void chains();
    void desktopThemeRefusedIsNotHandedToQt();
    void noImageFromOutsideTheTheme_data();
    void noImageFromOutsideTheTheme();
};

void tst_HostileIconTheme::initTestCase()
{
    // The image outside every theme: a full black square, unlike any symbol of the fallback.
    QImage square(16, 16, QImage::Format_ARGB32);
    square.fill(Qt::black);
    QVERIFY(TestFiles::makeDir(m_home.filePath(".local/outside/16")));
    QVERIFY(square.save(m_home.filePath(".local/outside/16/folder-symbolic.png")));

    QVERIFY(TestFiles::makeDir(theme("Pipe")));
    QVERIFY(::mkfifo(QFile::encodeName(theme("Pipe") + "/index.theme").constData(), 0600) == 0);
    QVERIFY(TestFiles::makeDir(theme("Device")));
    QVERIFY(QFile::link("/dev/zero", theme("Device") + "/index.theme"));
    QVERIFY(
        TestFiles::write(theme("Huge") + "/index.theme",
                         index("16x16/places", "hicolor", fixedFolder("16x16/places") + QByteArray(600 * 1024, '#'))));
    QByteArrayList many;
    for (int i = 0; i < 5000; ++i)
        many << "f" + QByteArray::number(i);
    QVERIFY(TestFiles::write(theme("ManyFolders") + "/index.theme", index(many.join(','))));
    QVERIFY(TestFiles::write(theme("ManyParents") + "/index.theme", index("", many.mid(0, 200).join(','))));
    QVERIFY(TestFiles::write(theme("Escape") + "/index.theme",
                             index("../../../outside/16", "hicolor", fixedFolder("../../../outside/16"))));
    QVERIFY(TestFiles::write(theme("Absolute") + "/index.theme",
                             index(QFile::encodeName(m_home.filePath(".local/outside/16")), "hicolor",
                                   fixedFolder(QFile::encodeName(m_home.filePath(".local/outside/16"))))));
    QVERIFY(TestFiles::write(theme("ParentOutside") + "/index.theme", index("", "../../../outside")));
    // A theme whose index is sound but whose folder is a link to the outside.
    QVERIFY(TestFiles::write(theme("Linked") + "/index.theme",
                             index("16x16/places", "hicolor", fixedFolder("16x16/places"))));
    QVERIFY(TestFiles::makeDir(theme("Linked") + "/16x16"));
    QVERIFY(QFile::link(m_home.filePath(".local/outside/16"), theme("Linked") + "/16x16/places"));
    // Parents that go round, and a chain far deeper than any real one.
    QVERIFY(TestFiles::write(theme("RoundA") + "/index.theme", index("", "RoundB")));
    QVERIFY(TestFiles::write(theme("RoundB") + "/index.theme", index("", "RoundA,hicolor")));
    for (int i = 0; i < 60; ++i)
        QVERIFY(TestFiles::write(theme(QString("Deep%1").arg(i)) + "/index.theme",
                                 index("", "Deep" + QByteArray::number(i + 1))));
    QVERIFY(TestFiles::write(theme("Plain") + "/index.theme",
                             index("16x16/places", "RoundA", fixedFolder("16x16/places"))));
}

void tst_HostileIconTheme::refusedWhole_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("an index that is a pipe") << "Pipe" << false;
    QTest::newRow("an index linked to a device") << "Device" << false;
    QTest::newRow("an index far too large") << "Huge" << false;
    QTest::newRow("thousands of folders") << "ManyFolders" << false;
    QTest::newRow("hundreds of parents") << "ManyParents" << false;
    QTest::newRow("a folder reaching out with ..") << "Escape" << false;
    QTest::newRow("an absolute folder") << "Absolute" << false;
    QTest::newRow("a parent that is a path") << "ParentOutside" << false;
    QTest::newRow("a sound theme") << "Plain" << true;
}

void tst_HostileIconTheme::refusedWhole()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    bool result = !accepted;
    QVERIFY2(doneInTime([&] { result = IconThemeLookup::themeAccepted(name); }, theme(name) + "/index.theme"),
             "the theme's index held the lookup up");
    QCOMPARE(result, accepted);
    QCOMPARE(IconThemeIndex::read(theme(name) + "/index.theme").status == IconThemeIndex::Status::refused, !accepted);
}

void tst_HostileIconTheme::chains_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("starts");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("parents that go round") << "RoundA" << QStringList{"RoundA", "RoundB"} << true;
    QTest::newRow("inheriting a round") << "Plain" << QStringList{"Plain", "RoundA", "RoundB"} << true;
    QTest::newRow("sixty deep") << "Deep0" << QStringList{"Deep0", "Deep1", "Deep2"} << false;
}

void tst_HostileIconTheme::chains()
{
    QFETCH(QString, name);
    QFETCH(QStringList, starts);
    QFETCH(bool, accepted);
    const QStringList chain = IconThemeLookup::themeChainOf(name);
    QCOMPARE(chain.mid(0, starts.size()), starts);
    QVERIFY2(chain.size() <= 24, qPrintable(QString::number(chain.size())));
    QCOMPARE(chain.size(), QSet<QString>(chain.cbegin(), chain.cend()).size());
    QCOMPARE(IconThemeLookup::themeAccepted(name), accepted);
}

// The desktop names a theme whose index is a pipe: the window starts, on Adwaita.
void tst_HostileIconTheme::desktopThemeRefusedIsNotHandedToQt()
{
    QIcon::setThemeName("Pipe");
    QVERIFY2(doneInTime([] { IconThemeLookup::ensureIconTheme(); }, theme("Pipe") + "/index.theme"),
             "the desktop's theme held the start up");
    QCOMPARE(QIcon::themeName(), QString("Adwaita"));
    QVERIFY(!QIcon::fromTheme("folder").isNull());
}

void tst_HostileIconTheme::noImageFromOutsideTheTheme_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a folder reaching out with ..") << "Escape";
    QTest::newRow("a folder linked to the outside") << "Linked";
}

void tst_HostileIconTheme::noImageFromOutsideTheTheme()
{
    QFETCH(QString, name);
    IconThemeLookup::ensureIconTheme();
    QIcon::setThemeName(name);
    const QImage image = Symbols::pixmap("folder.fill", 16, Qt::black).toImage();
    QIcon::setThemeName("Adwaita");
    QVERIFY(painted(image) > 0);
    QVERIFY2(painted(image) < 16 * 16, "the image outside the theme was drawn");
}

QTEST_MAIN(tst_HostileIconTheme)
#include "tst_HostileIconTheme.moc"
