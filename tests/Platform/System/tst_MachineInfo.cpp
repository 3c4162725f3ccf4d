/*
 * Checks how the platform layer reads shell-style KEY=value text and reports the machine name and
 * system version. A table of file contents drives shellStyleValue through quoting, escapes,
 * near-miss keys, indentation, CRLF endings and empty input. The machine-name test sets and clears
 * an override in order, ending with the system value in place again. The version test is checked
 * against the live PRETTY_NAME only when that file can be read and gives one.
 */
#include "Platform/System/MachineInfo.h"

#include <QFile>
#include <QTest>

using Platform::MachineInfoDetail::shellStyleValue;

class tst_MachineInfo : public QObject
{
    Q_OBJECT
private slots:
    void shellStyleValues_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("value");
        QTest::newRow("double quotes") << QByteArray(
            "NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n")
                                       << "Debian GNU/Linux 12 (bookworm)";
        QTest::newRow("unquoted") << QByteArray("PRETTY_NAME=Arch\n") << "Arch";
        // Inside single quotes a backslash is an ordinary character, so A\B comes back unchanged.
        QTest::newRow("single quotes keep backslash") << QByteArray("PRETTY_NAME='A\\B'\n") << "A\\B";
        // Inside double quotes a backslash-quote gives a bare quote; this row has no final
        // newline, so a last line without one must still be read.
        QTest::newRow("escaped quote") << QByteArray("PRETTY_NAME=\"Jane\\\"s Box\"") << "Jane\"s Box";
        // Keys match whole: a longer key or one with a prefix is no match, and no match gives an
        // empty string.
        QTest::newRow("similar key only") << QByteArray("PRETTY_NAMES=x\nXPRETTY_NAME=y\n") << "";
        // Leading spaces and the carriage return before the newline are both dropped.
        QTest::newRow("indented, CRLF") << QByteArray("  PRETTY_NAME=\"Spaced\"\r\n") << "Spaced";
        QTest::newRow("empty file") << QByteArray() << "";
    }
    void shellStyleValues()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, value);
        QCOMPARE(shellStyleValue(contents, "PRETTY_NAME"), value);
    }

    void machineNameCanBeFixed()
    {
        const QString system = Platform::machineName();
        Platform::setMachineNameOverride(QStringLiteral("Jane's Laptop"));
        QCOMPARE(Platform::machineName(), QStringLiteral("Jane's Laptop"));
        // An empty override is kept as an empty name, unlike nullopt below, which hands the name
        // back to the system.
        Platform::setMachineNameOverride(QString());
        QCOMPARE(Platform::machineName(), QString()); // "the system gives none"
        Platform::setMachineNameOverride(std::nullopt);
        QCOMPARE(Platform::machineName(), system);
        QVERIFY(!system.endsWith(".local"));
    }

    void systemVersionNamesTheSystem()
    {
        const QString text = Platform::systemVersionText();
        QVERIFY(!text.isEmpty());
        QFile release("/etc/os-release");
        if (release.open(QIODevice::ReadOnly)) {
            const QString pretty = shellStyleValue(release.readAll(), "PRETTY_NAME");
            // The version text must begin with the release name but may go on after it.
            if (!pretty.isEmpty())
                QVERIFY2(text.startsWith(pretty), qPrintable(text));
        }
    }
};

QTEST_GUILESS_MAIN(tst_MachineInfo)
#include "tst_MachineInfo.moc"
