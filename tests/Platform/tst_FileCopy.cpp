/*
 * Exercises Platform::copyFileReplacing and Platform::makePath in a fresh temporary folder per
 * test. A copy must carry content, permission bits and the nanosecond modification time, must copy
 * a link as a link, and must leave no hidden .tmp file in the target folder, whether it succeeds
 * or fails. On failure an existing target keeps its old content. The helper p() builds each path
 * inside the current test's folder.
 */
#include "Platform/FileCopy.h"
#include "Platform/SystemError.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList temporaryLeftovers(const QString &folder)
{
    // Leftovers are hidden names ending in .tmp; QDir::Hidden is needed because such names start
    // with a dot.
    return QDir(folder).entryList({".*.tmp"}, QDir::Files | QDir::Hidden | QDir::System);
}

qint64 mtimeNs(const QString &path)
{
    struct stat st;
    // lstat reads a link's own time rather than its target's; a missing path gives -1.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // Nanoseconds since the epoch, e.g. 1234567890 s and 123456789 ns give 1234567890123456789.
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

void setMtime(const QString &path, qint64 seconds, long nanos)
{
    // Sets both access and modification time; AT_SYMLINK_NOFOLLOW makes a link keep its own time.
    const struct timespec times[2] = {{seconds, nanos}, {seconds, nanos}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

}

class tst_FileCopy : public QObject
{
    Q_OBJECT

private slots:
    // Replacing the pointer deletes the previous test's folder, so no slot sees another's files.
    void init() { m_dir.reset(new QTemporaryDir); QVERIFY(m_dir->isValid()); }
    void copiesContentModeAndTime_data();
    void copiesContentModeAndTime();
    void replacesAnExistingFileWhole();
    void copiesALinkAsALink();
    void failuresLeaveNoTemporaryAndKeepTheOldFile_data();
    void failuresLeaveNoTemporaryAndKeepTheOldFile();
    void refusesAPipeWithoutHanging();
    void makePathCreatesParentsOnce();

private:
    QString p(const QString &rel) const { return m_dir->filePath(rel); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_FileCopy::copiesContentModeAndTime_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("mode");
    // Mode 0444 checks that permissions are applied even to a source nobody may write, and 5 MB
    // plus 3 bytes gives a size that is not a multiple of 1024.
    QTest::newRow("empty, read-only") << qint64(0) << 0444;
    QTest::newRow("small, private") << qint64(17) << 0600;
    QTest::newRow("several MB, executable") << qint64(5 * 1024 * 1024 + 3) << 0755;
}

void tst_FileCopy::copiesContentModeAndTime()
{
    QFETCH(qint64, size);
    QFETCH(int, mode);
    // Random bytes make a misplaced or repeated chunk show up in the comparison.
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        data[i] = char(QRandomGenerator::global()->bounded(256));
    QVERIFY(TestFiles::write(p("src/file.bin"), data));
    QVERIFY(::chmod(QFile::encodeName(p("src/file.bin")).constData(), mode_t(mode)) == 0);
    // A nonzero nanosecond part checks that sub-second precision survives the copy.
    setMtime(p("src/file.bin"), 1234567890, 123456789);
    QVERIFY(TestFiles::makeDir(p("dst")));

    QString error;
    qint64 bytes = -1;
    QVERIFY2(Platform::copyFileReplacing(p("src/file.bin"), p("dst/file.bin"), &error, &bytes), qPrintable(error));
    // The byte count reported through the out parameter must equal the file's size, 0 included.
    QCOMPARE(bytes, size);
    QCOMPARE(TestFiles::read(p("dst/file.bin")), data);
    struct stat st;
    QVERIFY(::stat(QFile::encodeName(p("dst/file.bin")).constData(), &st) == 0);
    // 07777 keeps the permission bits, setuid, setgid and sticky included, and drops the file
    // type.
    QCOMPARE(int(st.st_mode & 07777), mode);
    QCOMPARE(mtimeNs(p("dst/file.bin")), mtimeNs(p("src/file.bin")));
    QVERIFY(temporaryLeftovers(p("dst")).isEmpty());
}

void tst_FileCopy::replacesAnExistingFileWhole()
{
    QVERIFY(TestFiles::write(p("src/a.txt"), "new content"));
    // The old content is longer than the new, so any leftover tail of the old bytes would fail the
    // comparison below.
    QVERIFY(TestFiles::write(p("dst/a.txt"), "an older and longer content"));
    QVERIFY(Platform::copyFileReplacing(p("src/a.txt"), p("dst/a.txt")));
    QCOMPARE(TestFiles::read(p("dst/a.txt")), QByteArray("new content"));
    QVERIFY(temporaryLeftovers(p("dst")).isEmpty());
}

void tst_FileCopy::copiesALinkAsALink()
{
    QVERIFY(TestFiles::write(p("src/real.txt"), "real"));
    // One link is relative and resolves, the other points at nothing; both must be copied as
    // links.
    QVERIFY(QFile::link("real.txt", p("src/rel-link")));
    QVERIFY(QFile::link("missing.txt", p("src/broken-link")));
    QVERIFY(TestFiles::write(p("dst/rel-link"), "a file that the link replaces"));
    for (const char *name : {"rel-link", "broken-link"}) {
        QString error;
        QVERIFY2(Platform::copyFileReplacing(p("src/") + name, p("dst/") + name, &error), qPrintable(error));
        QVERIFY(QFileInfo(p("dst/") + name).isSymLink());
        // symLinkTarget gives an absolute path, which differs between src and dst, so only the
        // last part of the targets is compared.
        QCOMPARE(QFile::symLinkTarget(p("dst/") + name).section('/', -1),
                 QFile::symLinkTarget(p("src/") + name).section('/', -1));
    }
    // Placing a link over a folder fails for the folder's reason and leaves nothing behind.
    QVERIFY(TestFiles::write(p("dst/taken/inside"), "x"));
    QString error;
    // A link copied onto an existing folder must fail with EISDIR's text and leave the earlier
    // dst/rel-link alone.
    QVERIFY(!Platform::copyFileReplacing(p("src/rel-link"), p("dst/taken"), &error));
    QCOMPARE(error, Platform::errorText(EISDIR));
    QVERIFY(temporaryLeftovers(p("dst")).isEmpty());
    char buf[64] = {};
    // 8 is the length of "real.txt", the text of the link copied in the loop above.
    QCOMPARE(::readlink(QFile::encodeName(p("dst/rel-link")).constData(), buf, sizeof buf - 1), ssize_t(8));
    QCOMPARE(QByteArray(buf), QByteArray("real.txt")); // the link text itself, not resolved
}

void tst_FileCopy::failuresLeaveNoTemporaryAndKeepTheOldFile_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("source missing") << "missing";
    QTest::newRow("target is a folder") << "folder";
    QTest::newRow("target folder missing") << "nofolder";
    QTest::newRow("target folder read-only") << "readonly";
}

void tst_FileCopy::failuresLeaveNoTemporaryAndKeepTheOldFile()
{
    QFETCH(QString, setup);
    QVERIFY(TestFiles::write(p("src/a.txt"), "content"));
    QVERIFY(TestFiles::write(p("dst/keep.txt"), "old"));
    QString source = p("src/a.txt");
    QString target = p("dst/a.txt");
    if (setup == "missing") {
        source = p("src/gone.txt");
        QVERIFY(TestFiles::write(target, "old"));
    } else if (setup == "folder") {
        // The data is written in full first; the rename over a folder is what fails.
        QVERIFY(TestFiles::write(p("dst/a.txt/inside"), "x"));
    } else if (setup == "nofolder") {
        // The target's parent folder does not exist.
        target = p("dst/none/a.txt");
    } else if (setup == "readonly") {
        // Root ignores a folder's missing write permission, so the read-only case would not fail.
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QVERIFY(TestFiles::write(target, "old"));
        QVERIFY(QFile::setPermissions(p("dst"), QFile::ReadOwner | QFile::ExeOwner));
    }
    QString error;
    QVERIFY(!Platform::copyFileReplacing(source, target, &error));
    QVERIFY(!error.isEmpty());
    // Write permission is given back so the checks below and the temporary folder's removal can
    // work.
    QFile::setPermissions(p("dst"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(temporaryLeftovers(p("dst")).isEmpty());
    QCOMPARE(TestFiles::read(p("dst/keep.txt")), QByteArray("old"));
    // Only these two cases had an old target, and it must still hold "old".
    if (setup == "missing" || setup == "readonly")
        QCOMPARE(TestFiles::read(target), QByteArray("old"));
    // A target folder stays a folder after the failed replace.
    if (setup == "folder")
        QVERIFY(QFileInfo(target).isDir());
}

void tst_FileCopy::refusesAPipeWithoutHanging()
{
    QVERIFY(TestFiles::makeDir(p("src")));
    // Opening a FIFO for reading blocks until a writer appears, and none ever does here, so the
    // call returning at all is part of the check.
    QVERIFY(::mkfifo(QFile::encodeName(p("src/pipe")).constData(), 0600) == 0);
    QString error;
    QVERIFY(!Platform::copyFileReplacing(p("src/pipe"), p("src/pipe-copy"), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFileInfo::exists(p("src/pipe-copy")));
    QVERIFY(temporaryLeftovers(p("src")).isEmpty());
}

void tst_FileCopy::makePathCreatesParentsOnce()
{
    QString error;
    QVERIFY(Platform::makePath(p("a/b/c/d"), &error));
    QVERIFY(QFileInfo(p("a/b/c/d")).isDir());
    // Calling it again on an existing folder, with a trailing slash, still succeeds.
    QVERIFY(Platform::makePath(p("a/b/c/d/"), &error)); // existing: fine
    QVERIFY(TestFiles::write(p("file"), "x"));
    // A regular file in the way of a parent folder makes it fail with an error text.
    QVERIFY(!Platform::makePath(p("file/sub"), &error));
    QVERIFY(!error.isEmpty());
    // An existing path that is a file, not a folder, is also a failure.
    QVERIFY(!Platform::makePath(p("file"), &error));
}

QTEST_GUILESS_MAIN(tst_FileCopy)
#include "tst_FileCopy.moc"
