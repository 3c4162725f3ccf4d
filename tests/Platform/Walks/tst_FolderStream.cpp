#include "Platform/Walks/FolderStream.h"

#include "FixtureTree.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString typeText(Platform::EntryType type)
{
    switch (type) {
    case Platform::EntryType::unknown:
        return QStringLiteral("unknown");
    case Platform::EntryType::file:
        return QStringLiteral("file");
    case Platform::EntryType::folder:
        return QStringLiteral("folder");
    case Platform::EntryType::link:
        return QStringLiteral("link");
    case Platform::EntryType::other:
        return QStringLiteral("other");
    }
    return {};
}

bool isOpenDescriptor(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

}

// The listing under every walk: what it gives is the listing's own word, so a link must come out
// as a link whatever it points at, and no walk may be led through one by the opener.
class tst_FolderStream : public QObject
{
    Q_OBJECT
private slots:
    // "name:type" per entry, sorted: the listing order is the file system's own. Names after
    // "|" in `entries` are made as named pipes. The temporary folder's file system records
    // types in its listings, as the usual ones do.
    void entries_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("each kind as listed, links never followed") << QStringList{
            "t/file:3", "t/dir/x:1", "t/.hidden:1", "t/todir->%1/t/dir", "t/tofile->%1/t/file", "t/dangling->%1/gone",
            "t/|pipe"} << QStringList{".hidden:file", "dangling:link", "dir:folder", "file:file",
                                      "pipe:other",   "todir:link",    "tofile:link"};
        QTest::newRow("an empty folder lists nothing, not even . and ..") << QStringList{"t/"} << QStringList{};
    }
    void entries()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, expected);
        QTemporaryDir tmp;
        QStringList tree;
        for (const QString &entry : entries) {
            if (!entry.contains(u'|'))
                tree << entry;
        }
        QVERIFY(FixtureTree::build(tmp.path(), tree));
        for (const QString &entry : entries) {
            if (entry.contains(u'|'))
                QCOMPARE(::mkfifo(QFile::encodeName(tmp.path() + u'/' + QString(entry).remove(u'|')).constData(), 0600),
                         0);
        }
        Platform::FileDescriptor fd =
            Platform::FolderStream::openFolder(AT_FDCWD, QFile::encodeName(tmp.path() + "/t").constData());
        QVERIFY(fd.isOpen());
        Platform::FolderStream stream(std::move(fd));
        QVERIFY(stream.isOpen());
        QStringList listed;
        Platform::FolderStream::Entry entry;
        while (stream.next(entry))
            listed << QStringLiteral("%1:%2").arg(QFile::decodeName(entry.name), typeText(entry.type));
        listed.sort();
        QCOMPARE(listed, expected);
        QCOMPARE(stream.error(), 0);
        QVERIFY(!stream.next(entry)); // the end stays the end
    }

    // The one opener of the walks: a folder only, never through a link at the name. Which of
    // ELOOP and ENOTDIR a link gives is the system's choice.
    void openFolder_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("opens");
        QTest::newRow("a folder") << QStringList{"parent/x/"} << true;
        QTest::newRow("a link to a folder") << QStringList{"real/", "parent/x->%1/real"} << false;
        QTest::newRow("a link to nowhere") << QStringList{"parent/x->%1/gone"} << false;
        QTest::newRow("a file") << QStringList{"parent/x:4"} << false;
        QTest::newRow("missing") << QStringList{"parent/"} << false;
    }
    void openFolder()
    {
        QFETCH(QStringList, entries);
        QFETCH(bool, opens);
        QTemporaryDir tmp;
        QVERIFY(FixtureTree::build(tmp.path(), entries));
        // Relative to an open parent, as a walk opens what it listed, and by a whole path.
        const Platform::FileDescriptor parent =
            Platform::FolderStream::openFolder(AT_FDCWD, QFile::encodeName(tmp.path() + "/parent").constData());
        QVERIFY(parent.isOpen());
        const QByteArray path = QFile::encodeName(tmp.path() + "/parent/x");
        for (const auto &[at, name] : {std::pair{parent.get(), "x"}, std::pair{int(AT_FDCWD), path.constData()}}) {
            errno = 0;
            const Platform::FileDescriptor fd = Platform::FolderStream::openFolder(at, name);
            QCOMPARE(fd.isOpen(), opens);
            QCOMPARE(errno != 0, !opens);
        }
    }

    // Who closes what: a stream given a descriptor closes it, even one it cannot read; a stream
    // over a descriptor leaves that one open and the caller's.
    void descriptors_data()
    {
        QTest::addColumn<bool>("over");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<int>("error");
        QTest::newRow("given a folder") << false << true << 0;
        QTest::newRow("given a file") << false << false << ENOTDIR;
        QTest::newRow("over a folder") << true << true << 0;
        QTest::newRow("over a file") << true << false << ENOTDIR;
    }
    void descriptors()
    {
        QFETCH(bool, over);
        QFETCH(bool, folder);
        QFETCH(int, error);
        QTemporaryDir tmp;
        QVERIFY(FixtureTree::build(tmp.path(), {"d/a:1", "f:1"}));
        const int fd = ::open(QFile::encodeName(tmp.path() + (folder ? "/d" : "/f")).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        {
            Platform::FolderStream stream = over ? Platform::FolderStream::over(fd)
                                                 : Platform::FolderStream(Platform::FileDescriptor(fd));
            QCOMPARE(stream.isOpen(), error == 0);
            QCOMPARE(stream.error(), error);
            QCOMPARE(stream.descriptor() >= 0, error == 0);
            if (over)
                QVERIFY(stream.descriptor() != fd);
            Platform::FolderStream::Entry entry;
            QCOMPARE(stream.next(entry), error == 0);
        }
        QCOMPARE(isOpenDescriptor(fd), over);
        if (over)
            ::close(fd);
    }
};

QTEST_GUILESS_MAIN(tst_FolderStream)
#include "tst_FolderStream.moc"
