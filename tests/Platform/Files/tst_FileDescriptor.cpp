#include "Platform/Files/FileDescriptor.h"

#include <QTest>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool isOpenDescriptor(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

int openNull()
{
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

}

// Each case holds two descriptors; a leak leaves one open, a second close would find the number
// already closed (or reused by the next open) and is caught by both still being checked here.
class tst_FileDescriptor : public QObject
{
    Q_OBJECT

private slots:
    void closedExactlyOnce_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("out of scope") << "scope";
        QTest::newRow("moved into a new owner") << "move-construct";
        QTest::newRow("moved over an open owner") << "move-assign";
        QTest::newRow("reset to another") << "reset";
        QTest::newRow("closed by hand, then dropped") << "close";
    }
    void closedExactlyOnce()
    {
        QFETCH(QString, step);
        const int first = openNull();
        const int second = openNull();
        QVERIFY(first >= 0 && second >= 0);
        {
            Platform::FileDescriptor a(first);
            Platform::FileDescriptor b(second);
            if (step == u"move-construct") {
                Platform::FileDescriptor c(std::move(a));
                QVERIFY(!a.isOpen());
                QCOMPARE(c.get(), first);
                QVERIFY(isOpenDescriptor(first));
            } else if (step == u"move-assign") {
                b = std::move(a);
                QVERIFY(!isOpenDescriptor(second));
                QCOMPARE(b.get(), first);
                QVERIFY(isOpenDescriptor(first));
            } else if (step == u"reset") {
                a.reset(); // nothing held afterwards: the destructor must not close `first` again
                QVERIFY(!isOpenDescriptor(first));
                b.reset(openNull());
                QVERIFY(b.isOpen());
            } else if (step == u"close") {
                QCOMPARE(a.close(), 0);
                QVERIFY(!a.isOpen());
                QVERIFY(!isOpenDescriptor(first));
                QCOMPARE(a.close(), 0);
            }
            // A descriptor opened now may take a closed number; a stray second close from the
            // owners above would then close it under us.
            Platform::FileDescriptor bystander(openNull());
            QVERIFY(bystander.isOpen());
            const int kept = bystander.release();
            a = Platform::FileDescriptor();
            b = Platform::FileDescriptor();
            QVERIFY(isOpenDescriptor(kept));
            ::close(kept);
        }
        QVERIFY(!isOpenDescriptor(first));
        QVERIFY(!isOpenDescriptor(second));
    }

    void releaseGivesItUp()
    {
        const int fd = openNull();
        {
            Platform::FileDescriptor owner(fd);
            QCOMPARE(owner.release(), fd);
            QVERIFY(!owner);
        }
        QVERIFY(isOpenDescriptor(fd));
        ::close(fd);
    }

    void closeTellsAFailure()
    {
        // A number that was never open: the close the system refuses is told, not swallowed.
        const int fd = openNull();
        ::close(fd);
        Platform::FileDescriptor stale(fd);
        QCOMPARE(stale.close(), EBADF);
    }
};

QTEST_GUILESS_MAIN(tst_FileDescriptor)
#include "tst_FileDescriptor.moc"
