/*
 * Checks how runMetadataLister starts an external lister program on an item path and collects its
 * standard output. The program path and timeout are process-wide settings: each test points the
 * program at a generated script, and cleanup passes an empty path and zero to undo that. A result
 * holds the output when the lister ends in time. There is no result when it runs too long, writes
 * without end, or cannot be started. Its exit status plays no part.
 */
#include "Platform/System/MetadataLister.h"

#include "TestHome.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_MetadataLister : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        Platform::setMetadataListerProgram({});
        Platform::setMetadataListerTimeoutMs(0);
    }

    void defaults()
    {
        QCOMPARE(Platform::metadataListerProgram(), QStringLiteral("/usr/bin/mdls"));
        QCOMPARE(Platform::metadataListerTimeoutMs(), 10'000);
    }

    // The item path reaches the lister as one argument, untouched by any shell.
    void passesSeparateArguments()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath("argv.txt");
        // The script writes each argument it receives on a line of its own into argv.txt.
        Platform::setMetadataListerProgram(
            TestFiles::writeScript(dir.filePath("lister"),
                                   "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + log.toUtf8() + "'"));
        // The name holds semicolons, command substitution, backquotes and an ampersand; any shell
        // reading it would run touch and create a file in the folder.
        const QString item = dir.filePath("My App; echo $(touch pwned) & `id`.app");
        QVERIFY(Platform::runMetadataLister(item));
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        // The three -name options come first, each before its attribute, and the item path is the
        // single last argument.
        QCOMPARE(lines, (QStringList{"-name", "kMDItemLastUsedDate", "-name", "kMDItemUseCount", "-name",
                                     "kMDItemDateAdded", item}));
        // No file was created, so no part of the name was run as a command.
        QVERIFY(!QFile::exists(dir.filePath("pwned")));
    }

    void runs_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QByteArray>("output");

        const QByteArray lines = "kMDItemDateAdded    = 2024-01-02 03:04:05 +0000\n"
                                 "kMDItemLastUsedDate = (null)\n"
                                 "kMDItemUseCount     = 7\n";
        // The output comes back byte for byte.
        QTest::newRow("plain answer") << "printf '" + lines + "'" << true << lines;
        // A nonzero exit code still counts as an answer.
        QTest::newRow("exit status is not looked at") << QByteArray("echo hi; exit 3") << true << QByteArray("hi\n");
        QTest::newRow("silent lister") << QByteArray("exit 0") << true << QByteArray();
        // 3,000,000 bytes of error output must neither reach the result nor keep the lister from
        // finishing.
        QTest::newRow("error output is discarded, never blocks")
            << QByteArray("head -c 3000000 /dev/zero >&2; echo ok") << true << QByteArray("ok\n");
        // 600,000 bytes arrive before the pause, then the newline, so the result is 600,001 bytes
        // long.
        QTest::newRow("long answer is read while the lister runs")
            << QByteArray("head -c 600000 /dev/zero | tr '\\000' a; sleep 0.2; echo") << true
            << QByteArray(600000, 'a') + '\n';
        // cat never ends, so the timeout is reached and no value comes back.
        QTest::newRow("endless answer is cut off") << QByteArray("exec cat /dev/zero") << false << QByteArray();
        QTest::newRow("stuck lister is killed") << QByteArray("exec sleep 30") << false << QByteArray();
        // Closing its output is not taken as finishing: the lister still sleeps, so the timeout
        // decides and no value comes back.
        QTest::newRow("stuck after closing its output")
            << QByteArray("exec >&-; exec sleep 30") << false << QByteArray();
    }
    void runs()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, answers);
        QFETCH(QByteArray, output);
        QTemporaryDir dir;
        Platform::setMetadataListerProgram(TestFiles::writeScript(dir.filePath("lister"), script));
        // A lister that answers has all the time a busy machine may take to start it; one that
        // never does is given up on soon.
        Platform::setMetadataListerTimeoutMs(answers ? 60000 : 1500);
        // The temporary folder itself serves as the item path.
        const std::optional<QByteArray> result = Platform::runMetadataLister(dir.path());
        QCOMPARE(result.has_value(), answers);
        if (answers)
            QCOMPARE(*result, output);
    }

    void missingOrUnusableProgram_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing") << false;
        // The file is created by opening it for writing only, so it exists but has no execute
        // permission.
        QTest::newRow("not executable") << true;
    }
    void missingOrUnusableProgram()
    {
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString path = dir.filePath("lister");
        if (exists)
            QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        Platform::setMetadataListerProgram(path);
        // A program that cannot run gives no value at all, not an empty answer.
        QVERIFY(!Platform::runMetadataLister(dir.path()));
    }
};

QTEST_GUILESS_MAIN(tst_MetadataLister)
#include "tst_MetadataLister.moc"
