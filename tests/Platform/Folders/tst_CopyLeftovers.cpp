#include "OwnMounts.h"
#include "Platform/Files/LinuxCalls.h"
#include "Platform/Folders/CopyLeftovers.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

// The sweep of what killed copies left in the backup's copy stays on the copy's own mount:
// another mount inside the copy shows someone else's folder, whose files are not the copy's to
// remove, however alike their names are.
class tst_CopyLeftovers : public QObject
{
    Q_OBJECT

private slots:
    void staysOnItsOwnMount_data();
    void staysOnItsOwnMount();
};

void tst_CopyLeftovers::staysOnItsOwnMount_data()
{
    QTest::addColumn<QString>("shown");  // what is mounted: a user's folder ("bind") or a small disk
    QTest::addColumn<QString>("at");     // where, below the swept folder ("" for the folder itself)
    QTest::addColumn<qint64>("removed"); // of the one leftover of the copy's own
    QTest::newRow("a user's folder, by a bind mount of the same file system") << "bind"
                                                                              << "Documents/inner" << qint64(1);
    QTest::newRow("another file system") << "disk"
                                         << "Documents/inner" << qint64(1);
    QTest::newRow("a user's folder mounted over the swept folder itself") << "bind"
                                                                          << "" << qint64(0);
    QTest::newRow("another file system over the swept folder itself") << "disk"
                                                                      << "" << qint64(0);
}

void tst_CopyLeftovers::staysOnItsOwnMount()
{
    QFETCH(QString, shown);
    QFETCH(QString, at);
    QFETCH(qint64, removed);
    if (shown == u"bind" && !SORVANE_LINUX_CALLS)
        QSKIP("a bind mount of the same file system is told apart only by the system's mount identities");
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.path() + "/Personal Files";
    const QString ours = copy + "/Documents/.1B4E28BA-2FA1-11D2-883F-0016D3CCA427.tmp";
    const QString user = dir.path() + "/user";
    const QString name = ".AAAAAAAA-0000-1111-2222-333344445555.tmp";
    QVERIFY(TestFiles::write(ours, "fragment"));
    QVERIFY(TestFiles::write(user + '/' + name, "the user's own"));
    QVERIFY(QDir().mkpath(copy + "/Documents/inner"));

    const OwnMounts trial([&](QString *whyNot) {
        const QString shownAt = at.isEmpty() ? copy : copy + '/' + at;
        if (shown == u"bind"
                ? !OwnMounts::bind(user, shownAt, whyNot)
                : !OwnMounts::mountSmallDisk(shownAt, whyNot) || !TestFiles::write(shownAt + '/' + name, "x"))
            return QByteArray();
        const int fd = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const qint64 count = Platform::removeCopyLeftovers(fd, "Personal Files");
        ::close(fd);
        return QByteArray::number(count) + (QFile::exists(shownAt + '/' + name) ? " kept" : " gone");
    });
    if (trial.outcome() == OwnMounts::Outcome::skipped)
        QSKIP(qPrintable(trial.whyNot()));
    QVERIFY2(trial.outcome() == OwnMounts::Outcome::answered, qPrintable(trial.whyNot()));
    QCOMPARE(trial.answer(), QByteArray::number(removed) + " kept");
    QCOMPARE(QFile::exists(ours), removed == 0);
    QCOMPARE(TestFiles::read(user + '/' + name), QByteArray("the user's own"));
}

QTEST_GUILESS_MAIN(tst_CopyLeftovers)
#include "tst_CopyLeftovers.moc"
