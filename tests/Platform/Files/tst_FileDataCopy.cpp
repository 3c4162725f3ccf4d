#include "Platform/Files/FileCopy.h"
#include "Platform/Files/FileDataCopy.h"
#include "Platform/Files/LinuxCalls.h"
#include "ScopedFileSystemCalls.h"
#include "TestHome.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

// How a copy moves its bytes between two drives.
class tst_FileDataCopy : public QObject
{
    Q_OBJECT

private slots:
    void aRefusalOfTheKernelsCopyIsRemembered_data();
    void aRefusalOfTheKernelsCopyIsRemembered();
};

void tst_FileDataCopy::aRefusalOfTheKernelsCopyIsRemembered_data()
{
    QTest::addColumn<int>("refusal");
    QTest::addColumn<int>("asked"); // of the kernel, for three files between the same two drives
    QTest::newRow("between two file systems") << EXDEV << 1;
    QTest::newRow("not on this file system") << EOPNOTSUPP << 1;
    QTest::newRow("no such call") << ENOSYS << 1;
    QTest::newRow("this file's own refusal") << EINVAL << 3;
}

// Where the kernel will not copy between two drives it refuses every file alike: the copy asks
// once and goes through its own buffer afterwards, and every file still arrives whole.
void tst_FileDataCopy::aRefusalOfTheKernelsCopyIsRemembered()
{
    if (!SORVANE_LINUX_CALLS)
        QSKIP("the portable build copies through its own buffer from the start");
    QFETCH(int, refusal);
    QFETCH(int, asked);
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto p = [&dir](const QString &rel) { return dir.filePath(rel); };
    const auto forget = qScopeGuard([] { Platform::forgetKernelCopyRefusals(); });
    Platform::forgetKernelCopyRefusals();
    int calls = 0;
    Platform::FileSystemCalls refusing;
    refusing.copyRange = [&calls, refusal](int, off_t *, int, off_t *, size_t) -> ssize_t {
        ++calls;
        errno = refusal;
        return -1;
    };
    const ScopedFileSystemCalls scoped(refusing);
    QVERIFY(TestFiles::makeDir(p("dst")));
    for (int i = 0; i < 3; ++i) {
        const QByteArray data = QByteArray(100 * 1024 + i, char('a' + i));
        QVERIFY(TestFiles::write(p(QString("src/f%1").arg(i)), data));
        QString error;
        QVERIFY2(Platform::copyFileReplacing(p(QString("src/f%1").arg(i)), p(QString("dst/f%1").arg(i)), &error),
                 qPrintable(error));
        QCOMPARE(TestFiles::read(p(QString("dst/f%1").arg(i))), data);
    }
    QCOMPARE(calls, asked);
}

QTEST_GUILESS_MAIN(tst_FileDataCopy)
#include "tst_FileDataCopy.moc"
