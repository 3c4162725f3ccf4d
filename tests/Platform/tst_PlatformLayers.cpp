#include "SourceInclude.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// The platform's folders are layers: a unit includes from its own folder and from those under
// it, never from one above. Two folders that include each other can no longer be understood, or
// tested, one without the other, and the next unit that leans on both ties them tighter, so every
// include of core/Platform is read here.
class tst_PlatformLayers : public QObject
{
    Q_OBJECT

private slots:
    void everyFolderHasItsLayer();
    void includesRunDownward_data();
    void includesRunDownward();
};

namespace {

// From the bottom up. Text: words for sizes, dates, paths and errors. Files: descriptors, the
// switch for the kernel's own calls, single files read, written, copied and moved. Json and Locks
// only read and write files. System: the machine, its folders, its clock, the web, child
// processes. Mounts: the mount table and what lies on which file system. Walks: listings and deep
// walks. Folders: folders told apart, what must stay, the Trash, the confined trees.
const QStringList kLayers{QStringLiteral("Text"),  QStringLiteral("Files"),  QStringLiteral("Json"),
                          QStringLiteral("Locks"), QStringLiteral("System"), QStringLiteral("Mounts"),
                          QStringLiteral("Walks"), QStringLiteral("Folders")};

QDir platform()
{
    return QDir(QStringLiteral(SORVANE_TEST_SOURCE_DIR "/../core/Platform"));
}

}

// A folder that no layer names would be checked against nothing.
void tst_PlatformLayers::everyFolderHasItsLayer()
{
    QVERIFY(platform().exists());
    const QStringList folders = platform().entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &folder : folders)
        QVERIFY2(kLayers.contains(folder), qPrintable(folder));
    QCOMPARE(platform().entryList(QDir::Files).join(u' '), QString());
}

void tst_PlatformLayers::includesRunDownward_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("above"); // the folders it must not include from
    int count = 0;
    for (qsizetype layer = 0; layer < kLayers.size(); ++layer) {
        const QString folder = kLayers.at(layer);
        QDirIterator it(platform().filePath(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QTest::newRow(qPrintable(platform().relativeFilePath(path))) << path << kLayers.mid(layer + 1);
            ++count;
        }
    }
    QVERIFY(count > 100);
}

void tst_PlatformLayers::includesRunDownward()
{
    QFETCH(QString, path);
    QFETCH(QStringList, above);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString code = SourceInclude::withoutComments(QString::fromUtf8(file.readAll()));
    for (const SourceInclude &include : SourceInclude::in(code)) {
        const QString &name = include.name;
        const QByteArray shown = name.toUtf8();
        QVERIFY2(!name.contains(QLatin1String("..")), shown.constData());
        // The platform stands under the models and the services, which it never names.
        QVERIFY2(!name.startsWith(QLatin1String("Models/")) && !name.startsWith(QLatin1String("Services/")),
                 shown.constData());
        for (const QString &folder : above)
            QVERIFY2(!name.startsWith(QStringLiteral("Platform/") + folder + u'/'),
                     qPrintable(name + QStringLiteral(": ") + folder + QStringLiteral(" is a layer above this one")));
    }
}

QTEST_GUILESS_MAIN(tst_PlatformLayers)
#include "tst_PlatformLayers.moc"
