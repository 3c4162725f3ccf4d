#include "SourceInclude.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// Every screen talks to the rest of the application through its view model alone: the screen
// table builds the view model from the state and hands the view only that. A view, panel, list
// model or delegate that reaches for the state or opens another screen itself breaks the shape
// for the next screen built after it, so the sources of the screens are read here; so is a list
// built as a widget per row.
class tst_ScreenShape : public QObject
{
    Q_OBJECT

private slots:
    void screenSourcesKeepTheShape_data();
    void screenSourcesKeepTheShape();
    void slowWorkHasOneKindOfSeam();
    void includesRunOneWay_data();
    void includesRunOneWay();
};

namespace {

// The backup report only shows what the state holds; it stays a plain view over it.
const QStringList kPlainViews{QStringLiteral("Backup/BackupReportView.h"),
                              QStringLiteral("Backup/BackupReportView.cpp")};

}

void tst_ScreenShape::screenSourcesKeepTheShape_data()
{
    QTest::addColumn<QString>("path");
    const QDir views(QStringLiteral(SORVANE_TEST_SOURCE_DIR "/../app/Views"));
    QVERIFY(views.exists());
    int count = 0;
    QDirIterator it(views.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = views.relativeFilePath(path);
        // The window's own frame (the sidebar, the detail column, the screen table) sits at the
        // top; the screens sit in their family folders.
        if (!relative.contains(u'/') || kPlainViews.contains(relative))
            continue;
        const QString base = QFileInfo(path).completeBaseName();
        if (base.endsWith(QLatin1String("VM")))
            continue;
        QTest::newRow(qPrintable(relative)) << path;
        ++count;
    }
    QVERIFY(count > 50);
}

void tst_ScreenShape::screenSourcesKeepTheShape()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString code = SourceInclude::withoutComments(QString::fromUtf8(file.readAll()));
    static const QRegularExpression state(QStringLiteral(R"(\bAppState\b)"));
    static const QRegularExpression navigator(QStringLiteral(R"(\bnavigator\s*\(\s*\))"));
    QVERIFY2(!state.match(code).hasMatch(), "names AppState: only its view model may");
    QVERIFY2(!navigator.match(code).hasMatch(),
             "opens a screen itself: only its view model may, through the Navigator");
    // A list's rows are painted by its delegate from a list model, never built as widgets.
    static const QRegularExpression rowWidget(QStringLiteral(R"(class\s+\w*Row\s*:\s*public\s+Q(Widget|Frame)\b)"));
    QVERIFY2(!rowWidget.match(code).hasMatch(), "builds a widget per row: a list model and its delegate draw the rows");
}

// Slow work sits behind a provider that returns a QFuture, held and set on the object that does
// the work: no provider shared by every instance, none that answers through a callback.
void tst_ScreenShape::slowWorkHasOneKindOfSeam()
{
    const QDir app(QStringLiteral(SORVANE_TEST_SOURCE_DIR "/../app"));
    QVERIFY(app.exists());
    static const QRegularExpression shared(QStringLiteral(R"(\bstatic\s+void\s+set\w*Provider\s*\()"));
    static const QRegularExpression callback(QStringLiteral(R"(using\s+\w*Provider\s*=\s*std::function<\s*void\b)"));
    QStringList off;
    QDirIterator it(app.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString code = SourceInclude::withoutComments(QString::fromUtf8(file.readAll()));
        if (shared.match(code).hasMatch() || callback.match(code).hasMatch())
            off << app.relativeFilePath(path);
    }
    QVERIFY2(off.isEmpty(), qPrintable(off.join(u' ')));
}

// Includes run one way: the platform layer stands under the shared widgets, those under the
// state, and the state under the screens; a family of screens uses what stands under it and
// its own folder, never another family, nor the screen table or the window's frame over them
// (which include every family). A file that reaches above that breaks the order the next change
// relies on, so every include of these folders is read here.
void tst_ScreenShape::includesRunOneWay_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("forbidden"); // the folders under app/ it must not include from
    QTest::addColumn<QString>("own");           // the one folder among them it may; empty for none
    const QDir app(QStringLiteral(SORVANE_TEST_SOURCE_DIR "/../app"));
    QVERIFY(app.exists());
    const auto addFiles = [&](const QString &folder, const QStringList &forbidden, const QString &own) {
        QDirIterator it(app.filePath(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QTest::newRow(qPrintable(app.relativeFilePath(path))) << path << forbidden << own;
        }
    };
    const QString views = QStringLiteral("Views/");
    // The windows stand under the application that opens them.
    for (const QString window : {QStringLiteral("MainWindow"), QStringLiteral("SettingsWindow")})
        for (const QString suffix : {QStringLiteral(".h"), QStringLiteral(".cpp")})
            QTest::newRow(qPrintable(window + suffix))
                << app.filePath(window + suffix) << QStringList{QStringLiteral("SorvaneApp.h")} << QString();
    // Nothing in the folders reaches up to the windows, in either spelling.
    const QStringList windows{QStringLiteral("MainWindow.h"), QStringLiteral("SettingsWindow.h"),
                              QStringLiteral("SorvaneApp.h")};
    addFiles(QStringLiteral("Platform"),
             QStringList{QStringLiteral("Components/"), QStringLiteral("State/"), views} + windows, QString());
    addFiles(QStringLiteral("Components"), QStringList{QStringLiteral("State/"), views} + windows, QString());
    addFiles(QStringLiteral("State"), QStringList{views} + windows, QString());
    const QStringList families = QDir(app.filePath(views)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QVERIFY(families.size() >= 8);
    for (const QString &family : families)
        addFiles(views + family, QStringList{views} + windows, views + family + u'/');
}

void tst_ScreenShape::includesRunOneWay()
{
    QFETCH(QString, path);
    QFETCH(QStringList, forbidden);
    QFETCH(QString, own);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString code = SourceInclude::withoutComments(QString::fromUtf8(file.readAll()));
    for (const SourceInclude &include : SourceInclude::in(code)) {
        const bool quoted = include.quoted;
        const QString &name = include.name;
        const QByteArray shown = name.toUtf8();
        QVERIFY2(!name.contains(QLatin1String("..")), shown.constData());
        if (own.isEmpty() || !name.startsWith(own))
            for (const QString &folder : forbidden)
                QVERIFY2(!name.startsWith(folder), shown.constData());
        // A quoted name without a folder is found beside the file, or else above it (the
        // application's own root); one in angle brackets is the system's or Qt's.
        if (quoted && !name.contains(u'/'))
            QVERIFY2(QFileInfo(QFileInfo(path).dir(), name).exists(), shown.constData());
    }
}

QTEST_MAIN(tst_ScreenShape)
#include "tst_ScreenShape.moc"
