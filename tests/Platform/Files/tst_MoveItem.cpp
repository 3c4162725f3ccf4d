#include "HostileFile.h"
#include "Platform/Files/FileSystemCalls.h"
#include "Platform/Files/MoveItem.h"
#include "Platform/Text/SystemError.h"
#include "TestHome.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

// Makes the moves below take the road of a file system that has neither an exclusive rename nor
// hard links (FAT, exFAT), or of a file the kernel will not link (another user's, under
// protected hard links): the link step fails with `linkError`.
class LinksRefused
{
public:
    LinksRefused(int linkError, std::function<void()> claimed = {})
    {
        Platform::FileSystemCalls calls;
        calls.exclusiveRename = [](int, const char *, int, const char *) {
            errno = EINVAL;
            return -1;
        };
        calls.link = [linkError](int, const char *, int, const char *, int) {
            errno = linkError;
            return -1;
        };
        calls.claimed = std::move(claimed);
        Platform::setFileSystemCallsForTesting(calls);
    }
    ~LinksRefused() { Platform::setFileSystemCallsForTesting({}); }
    LinksRefused(const LinksRefused &) = delete;
    LinksRefused &operator=(const LinksRefused &) = delete;
};

}

class tst_MoveItem : public QObject
{
    Q_OBJECT
private slots:
    // Where links are refused the file still moves, by its claim on the new name; whatever
    // stands at that name, before or by the time of the move, is never replaced.
    void movesWithoutReplacingWhereLinksAreRefused_data()
    {
        QTest::addColumn<int>("linkError");
        QTest::addColumn<QString>("atTarget"); // "", "file", "link out", "dangling link", "folder"
        QTest::addColumn<bool>("claimTaken");  // the claim replaced by another writer's file
        QTest::addColumn<bool>("moved");
        QTest::newRow("no hard links on the file system") << EPERM << "" << false << true;
        QTest::newRow("too many links") << EMLINK << "" << false << true;
        QTest::newRow("links not supported") << int(EOPNOTSUPP) << "" << false << true;
        QTest::newRow("name taken by a file") << EPERM << "file" << false << false;
        QTest::newRow("name taken by a link leading outside") << EPERM << "link out" << false << false;
        QTest::newRow("name taken by a dangling link") << EPERM << "dangling link" << false << false;
        QTest::newRow("name taken by a folder") << EPERM << "folder" << false << false;
        QTest::newRow("claim replaced before the rename") << EPERM << "" << true << false;
    }
    void movesWithoutReplacingWhereLinksAreRefused()
    {
        QFETCH(int, linkError);
        QFETCH(QString, atTarget);
        QFETCH(bool, claimTaken);
        QFETCH(bool, moved);
        TestHome home;
        const QString from = home.filePath("here/report.json");
        const QString to = home.filePath("here/report.md");
        const QString outside = home.filePath("outside/keep.txt");
        QVERIFY(TestFiles::write(from, "the report"));
        QVERIFY(TestFiles::write(outside, "outside"));
        if (atTarget == "file")
            QVERIFY(TestFiles::write(to, "theirs"));
        else if (atTarget == "link out")
            QVERIFY(HostileFile::makeLink(outside, to));
        else if (atTarget == "dangling link")
            QVERIFY(HostileFile::makeLink(home.filePath("nowhere"), to));
        else if (atTarget == "folder")
            QVERIFY(TestFiles::makeDir(to));

        const auto takeClaim = [&] {
            QCOMPARE(::unlink(QFile::encodeName(to).constData()), 0);
            QVERIFY(TestFiles::write(to, "theirs"));
        };
        std::optional<Platform::Result<>> done;
        {
            const LinksRefused refused(linkError, claimTaken ? std::function<void()>(takeClaim) : nullptr);
            done = Platform::moveItemWithoutReplacing(from, to);
        }
        QCOMPARE(done->ok(), moved);
        QCOMPARE(TestFiles::read(outside), QByteArray("outside"));
        if (moved) {
            QCOMPARE(TestFiles::read(to), QByteArray("the report"));
            QVERIFY(!Platform::somethingExistsAt(from));
            return;
        }
        QCOMPARE(done->error(), EEXIST);
        QCOMPARE(done->text(), Platform::errorText(EEXIST));
        QCOMPARE(TestFiles::read(from), QByteArray("the report"));
        if (atTarget == "file" || claimTaken)
            QCOMPARE(TestFiles::read(to), QByteArray("theirs"));
        else if (atTarget == "folder")
            QVERIFY(QFileInfo(to).isDir());
        else
            QVERIFY(QFileInfo(to).isSymLink());
    }

    // A move that fails after the claim was made (here the file went away meanwhile) takes the
    // claim back: no empty file is left under the new name.
    void failedMoveLeavesNoClaim()
    {
        TestHome home;
        const QString from = home.filePath("here/report.json");
        const QString to = home.filePath("here/report.md");
        QVERIFY(TestFiles::write(from, "the report"));
        std::optional<Platform::Result<>> done;
        {
            const LinksRefused refused(EPERM, [&] { QCOMPARE(std::remove(QFile::encodeName(from).constData()), 0); });
            done = Platform::moveItemWithoutReplacing(from, to);
        }
        QVERIFY(!*done);
        QCOMPARE(done->error(), ENOENT);
        QVERIFY(!Platform::somethingExistsAt(to));
    }
};

QTEST_GUILESS_MAIN(tst_MoveItem)
#include "tst_MoveItem.moc"
