#include "Platform/Files/FileCopy.h"
#include "Platform/Files/FileDescriptor.h"
#include "Platform/Files/FileSyncPipeline.h"
#include "Platform/Files/LinuxCalls.h"
#include "ScopedFileSystemCalls.h"
#include "TestHome.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The folder a test copies within, and its subfolders opened as a copy opens them.
struct Scratch
{
    QTemporaryDir dir;

    Platform::FileDescriptor openFolder(const QString &rel) const
    {
        return Platform::FileDescriptor(
            ::open(QFile::encodeName(dir.filePath(rel)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
};

}

// Where a copied file is written before it takes its name.
class tst_FileLanding : public QObject
{
    Q_OBJECT

private slots:
    void inAnUnseenFolderAFileIsWrittenUnderItsName_data();
    void inAnUnseenFolderAFileIsWrittenUnderItsName();
    void aCopyHandedOverOnceMoreIsToldOf();
};

void tst_FileLanding::inAnUnseenFolderAFileIsWrittenUnderItsName_data()
{
    QTest::addColumn<QString>("standing"); // what stands at the name already: nothing, or a file
    QTest::addColumn<int>("lost");         // the error the close reports, or 0
    QTest::newRow("written under its name") << "" << 0;
    QTest::newRow("a lost write leaves no file") << "" << EIO;
    QTest::newRow("a name taken after all is replaced whole") << "old" << 0;
}

// In a folder no one else knows of, a file is made under its own name at once; one the drive did
// not take leaves nothing under the name, and a name taken after all (two names that are one to
// the file system) is landed as anywhere else.
void tst_FileLanding::inAnUnseenFolderAFileIsWrittenUnderItsName()
{
    if (!SORVANE_LINUX_CALLS)
        QSKIP("the portable build lands every file alike, each synced before it takes its name");
    QFETCH(QString, standing);
    QFETCH(int, lost);
    const Scratch scratch;
    QVERIFY(scratch.dir.isValid());
    const auto p = [&scratch](const QString &rel) { return scratch.dir.filePath(rel); };
    const auto openFolder = [&scratch](const QString &rel) { return scratch.openFolder(rel); };
    QVERIFY(TestFiles::write(p("src/a.txt"), "new contents"));
    QVERIFY(TestFiles::makeDir(p("dst")));
    if (!standing.isEmpty())
        QVERIFY(TestFiles::write(p("dst/a.txt"), standing.toUtf8()));
    QStringList made;
    Platform::FileSystemCalls watching;
    watching.open = [&made](int dirFd, const char *path, int flags, mode_t mode) {
        made << QString::fromUtf8(path);
        return ::openat(dirFd, path, flags, mode);
    };
    watching.close = [lost](int fd) {
        ::close(fd);
        errno = lost;
        return lost ? -1 : 0;
    };
    const Platform::FileDescriptor src = openFolder("src");
    const Platform::FileDescriptor dst = openFolder("dst");
    std::optional<Platform::CopyResult> result;
    {
        const ScopedFileSystemCalls scoped(watching);
        Platform::FileSyncPipeline syncs;
        result = Platform::copyFileIntoFolder(
            src.get(), "a.txt", dst.get(), "a.txt", syncs, [](const Platform::CopyResult &) {}, {},
            Platform::TargetFolder::unseen);
    }
    QVERIFY(result);
    QCOMPARE(result->file.ok(), lost == 0);
    QCOMPARE(result->file.error(), lost);
    if (lost)
        QCOMPARE(result->failure.side, Platform::CopyFailure::Side::target);
    QCOMPARE(made.value(0), QString("a.txt"));
    QCOMPARE(made.size(), standing.isEmpty() ? 1 : 2);
    QCOMPARE(TestFiles::read(p("dst/a.txt")), lost ? QByteArray() : QByteArray("new contents"));
    QCOMPARE(QFileInfo::exists(p("dst/a.txt")), lost == 0);
    QCOMPARE(QDir(p("dst")).entryList({".*.tmp"}, QDir::Files | QDir::Hidden | QDir::System), QStringList());
}

// Where a copy cannot be handed over to its sync because the process may open no more, the files
// already waiting are finished first and the copy is made and handed over once more: the caller
// still hears of every file, each once.
void tst_FileLanding::aCopyHandedOverOnceMoreIsToldOf()
{
    if (SORVANE_LINUX_CALLS)
        QSKIP("each file is named in the copy's own path here");
    // With the lowest descriptor open, a limit of one leaves the process none to open.
    if (::fcntl(0, F_GETFD) == -1)
        QSKIP("the lowest descriptor is not open");
    const Scratch scratch;
    QVERIFY(scratch.dir.isValid());
    const auto p = [&scratch](const QString &rel) { return scratch.dir.filePath(rel); };
    const auto openFolder = [&scratch](const QString &rel) { return scratch.openFolder(rel); };
    QVERIFY(TestFiles::write(p("src/a.txt"), "first"));
    QVERIFY(TestFiles::write(p("src/b.txt"), "second"));
    QVERIFY(TestFiles::makeDir(p("dst")));
    struct rlimit before;
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &before), 0);
    const auto restore = qScopeGuard([&before] { ::setrlimit(RLIMIT_NOFILE, &before); });
    // Once the second file's landing is open, the rest of the program takes what the process may
    // still open, until the first file is told of.
    int landings = 0;
    Platform::FileSystemCalls limiting;
    limiting.open = [&](int dirFd, const char *path, int flags, mode_t mode) {
        const int fd = ::openat(dirFd, path, flags, mode);
        if (fd >= 0 && (flags & O_EXCL) && ++landings == 2) {
            struct rlimit none = before;
            none.rlim_cur = 1;
            ::setrlimit(RLIMIT_NOFILE, &none);
        }
        return fd;
    };
    const Platform::FileDescriptor src = openFolder("src");
    const Platform::FileDescriptor dst = openFolder("dst");
    QStringList told;
    const auto tell = [&](const char *name) {
        return [&told, &before, name](const Platform::CopyResult &result) {
            told << QString::fromUtf8(name) + (result.file ? QString() : ": " + result.file.text());
            ::setrlimit(RLIMIT_NOFILE, &before);
        };
    };
    {
        const ScopedFileSystemCalls scoped(limiting);
        Platform::FileSyncPipeline syncs;
        for (const char *name : {"a.txt", "b.txt"})
            QVERIFY(!Platform::copyFileIntoFolder(src.get(), name, dst.get(), name, syncs, tell(name)));
        syncs.finish();
        QCOMPARE(syncs.waiting(), 0);
    }
    QCOMPARE(landings, 3);
    QCOMPARE(told, (QStringList{"a.txt", "b.txt"}));
    QCOMPARE(TestFiles::read(p("dst/b.txt")), QByteArray("second"));
}

QTEST_GUILESS_MAIN(tst_FileLanding)
#include "tst_FileLanding.moc"
