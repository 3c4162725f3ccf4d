#include "Platform/Files/DevicePairMemo.h"
#include "Platform/Files/FileCopy.h"
#include "Platform/Files/FileDataCopy.h"
#include "Platform/Files/LinuxCalls.h"
#include "ScopedFileSystemCalls.h"
#include "TestHome.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

// How a copy moves its bytes between two drives.
class tst_FileDataCopy : public QObject
{
    Q_OBJECT

private slots:
    void aRefusalOfTheKernelsCopyIsRemembered_data();
    void aRefusalOfTheKernelsCopyIsRemembered();
    void aRefusalOfSharedBlocksIsRemembered_data();
    void aRefusalOfSharedBlocksIsRemembered();
    void eachPairOfDevicesIsRememberedApart();
    void aKernelCopyThatStopsShortIsFinishedByReading_data();
    void aKernelCopyThatStopsShortIsFinishedByReading();
    void aFileThatChangesSizeWhileCopiedIsNotCopied_data();
    void aFileThatChangesSizeWhileCopiedIsNotCopied();
};

namespace {

constexpr qint64 kPart = 200 * 1024;

// A file of `kPart` bytes, a hole of five times that where `sparse`, and `kPart` bytes more.
bool writeSource(const QString &path, bool sparse)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QByteArray(kPart, 'a'));
    if (sparse)
        file.seek(6 * kPart);
    file.write(QByteArray(kPart, 'b'));
    return true;
}

// The kernel's own copy of at most `most` bytes.
ssize_t kernelCopy(int in, off_t *inAt, int out, off_t *outAt, size_t most)
{
    return ::copy_file_range(in, inAt, out, outAt, most, 0);
}

}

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
    const auto forget = qScopeGuard([] { Platform::forgetCopyRefusals(); });
    Platform::forgetCopyRefusals();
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
        const auto copied = Platform::copyFileReplacing(p(QString("src/f%1").arg(i)), p(QString("dst/f%1").arg(i)));
        QVERIFY2(copied, qPrintable(copied.text()));
        QCOMPARE(TestFiles::read(p(QString("dst/f%1").arg(i))), data);
    }
    QCOMPARE(calls, asked);
}

void tst_FileDataCopy::aRefusalOfSharedBlocksIsRemembered_data()
{
    QTest::addColumn<int>("refusal");
    QTest::addColumn<int>("asked"); // for shared blocks, for three files between the same two drives
    QTest::newRow("between two file systems") << EXDEV << 1;
    QTest::newRow("not on this file system") << EOPNOTSUPP << 1;
    QTest::newRow("an ioctl the file system does not know") << ENOTTY << 1;
    QTest::newRow("this file's own refusal") << EINVAL << 3;
    QTest::newRow("a file in use") << ETXTBSY << 3;
}

// Shared blocks follow the kernel's copy's rule: a refusal between two drives is asked once, one
// of a file's own again for the next file; each file then arrives whole by another way.
void tst_FileDataCopy::aRefusalOfSharedBlocksIsRemembered()
{
    if (!SORVANE_LINUX_CALLS)
        QSKIP("the portable build shares no blocks");
    QFETCH(int, refusal);
    QFETCH(int, asked);
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto forget = qScopeGuard([] { Platform::forgetCopyRefusals(); });
    Platform::forgetCopyRefusals();
    int calls = 0;
    Platform::FileSystemCalls refusing;
    refusing.clone = [&calls, refusal](int, int) {
        ++calls;
        errno = refusal;
        return -1;
    };
    const ScopedFileSystemCalls scoped(refusing);
    for (int i = 0; i < 3; ++i) {
        const QString source = dir.filePath(QString("f%1").arg(i));
        const QByteArray data = QByteArray(100 * 1024 + i, char('a' + i));
        QVERIFY(TestFiles::write(source, data));
        const auto copied = Platform::copyFileReplacing(source, source + ".copy");
        QVERIFY2(copied, qPrintable(copied.text()));
        QCOMPARE(TestFiles::read(source + ".copy"), data);
    }
    QCOMPARE(calls, asked);
}

// A refusal between two drives says nothing of any other two, nor of the way back.
void tst_FileDataCopy::eachPairOfDevicesIsRememberedApart()
{
    Platform::DevicePairMemo memo;
    memo.rememberRefusal(1, 2, EXDEV);
    memo.rememberRefusal(3, 4, EINVAL);
    QVERIFY(memo.holds(1, 2));
    QVERIFY(!memo.holds(2, 1));
    QVERIFY(!memo.holds(1, 3));
    QVERIFY(!memo.holds(3, 4));
    memo.rememberRefusal(1, 3, EOPNOTSUPP);
    QVERIFY(memo.holds(1, 2) && memo.holds(1, 3));
    memo.forget();
    QVERIFY(!memo.holds(1, 2) && !memo.holds(1, 3));
}

void tst_FileDataCopy::aKernelCopyThatStopsShortIsFinishedByReading_data()
{
    QTest::addColumn<qint64>("stopsAt"); // bytes the kernel copies before it answers 0
    QTest::addColumn<bool>("sparse");
    QTest::newRow("at the start") << qint64(0) << false;
    QTest::newRow("midway") << kPart + 1000 << false;
    QTest::newRow("at the start of a sparse file") << qint64(0) << true;
    QTest::newRow("midway through a sparse file") << kPart / 2 << true;
}

// Some file systems end the kernel's copy early, answering 0 as if the source had ended: the
// copy goes on by reading, and holds the whole file.
void tst_FileDataCopy::aKernelCopyThatStopsShortIsFinishedByReading()
{
    if (!SORVANE_LINUX_CALLS)
        QSKIP("the portable build copies through its own buffer from the start");
    QFETCH(qint64, stopsAt);
    QFETCH(bool, sparse);
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath("source");
    const QString copy = dir.filePath("copy");
    QVERIFY(writeSource(source, sparse));
    qint64 copied = 0;
    Platform::FileSystemCalls stopping;
    stopping.clone = [](int, int) {
        errno = EOPNOTSUPP;
        return -1;
    };
    stopping.copyRange = [&copied, stopsAt](int in, off_t *inAt, int out, off_t *outAt, size_t size) -> ssize_t {
        const ssize_t n = kernelCopy(in, inAt, out, outAt, size_t(qMin<qint64>(qint64(size), stopsAt - copied)));
        copied += qMax<ssize_t>(n, 0);
        return n;
    };
    const auto forget = qScopeGuard([] { Platform::forgetCopyRefusals(); });
    Platform::forgetCopyRefusals();
    {
        const ScopedFileSystemCalls scoped(stopping);
        const auto copied = Platform::copyFileReplacing(source, copy);
        QVERIFY2(copied, qPrintable(copied.text()));
        QCOMPARE(copied->size, QFileInfo(source).size());
    }
    QCOMPARE(copied, stopsAt);
    QCOMPARE(TestFiles::read(copy), TestFiles::read(source));
}

void tst_FileDataCopy::aFileThatChangesSizeWhileCopiedIsNotCopied_data()
{
    QTest::addColumn<qint64>("sizeMeanwhile"); // the source's size once its copy has begun
    QTest::newRow("shrinks") << kPart / 2;
    QTest::newRow("shrinks to nothing") << qint64(0);
    QTest::newRow("grows") << 3 * kPart;
}

// A file that changes size while it is copied leaves a copy that is no version of it: the copy
// fails, saying why, and the earlier copy stays whole.
void tst_FileDataCopy::aFileThatChangesSizeWhileCopiedIsNotCopied()
{
    if (!SORVANE_LINUX_CALLS)
        QSKIP("the kernel's copy is where the file is changed under the copy");
    QFETCH(qint64, sizeMeanwhile);
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath("source");
    const QString copy = dir.filePath("copy");
    QVERIFY(writeSource(source, false));
    QVERIFY(TestFiles::write(copy, "the copy of an earlier run"));
    bool changed = false;
    Platform::FileSystemCalls changing;
    changing.copyRange = [&](int in, off_t *inAt, int out, off_t *outAt, size_t size) -> ssize_t {
        if (!changed) {
            changed = true;
            if (::truncate(QFile::encodeName(source).constData(), off_t(sizeMeanwhile)) != 0)
                return -1;
        }
        return kernelCopy(in, inAt, out, outAt, size);
    };
    {
        const ScopedFileSystemCalls scoped(changing);
        Platform::CopyFailure failure;
        const auto copied = Platform::copyFileReplacing(QFile::encodeName(source), QFile::encodeName(copy), &failure);
        QVERIFY(!copied);
        QCOMPARE(copied.text(), QStringLiteral("The file changed size while it was being copied"));
        QCOMPARE(copied.error(), EAGAIN);
        QCOMPARE(failure.side, Platform::CopyFailure::Side::source);
        QVERIFY(failure.changedWhileCopied);
    }
    QVERIFY(changed);
    QCOMPARE(TestFiles::read(copy), QByteArray("the copy of an earlier run"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"copy", "source"}));
}

QTEST_GUILESS_MAIN(tst_FileDataCopy)
#include "tst_FileDataCopy.moc"
