#include "Components/DialogProvider.h"
#include "Platform/Text/PathText.h"
#include "Services/BackupEngine.h"
#include "SorvaneApp.h"
#include "State/AppState.h"
#include "Views/DetailView.h"
#include "Views/MainView.h"
#include "Views/ScreenCatalogue.h"
#include "Views/SidebarView.h"

#include "../PaintedText.h"
#include "../ViewTesting.h"
#include "Components/ClickableArea.h"
#include "Components/ElidedLabel.h"
#include "ScreenScenes.h"
#include "TestHome.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using S = Screen;
using ViewTesting::shotPath;

using Scene = ScreenScenes::Scene;

// Every screen of the window at the window's own minimum size, with a destination and a folder
// whose names are 110 characters long: each control and each text stays where it can be seen,
// without scrolling sideways.
class tst_ScreensAtMinimumSize : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyControlIsInView_data();
    void everyControlIsInView();
    void everyControlIsInViewAt16pt_data();
    void everyControlIsInViewAt16pt();
    void fullDataFitsTheWindow_data();
    void fullDataFitsTheWindow();
    void itemNamesTakeALineOfTheirOwn_data();
    void itemNamesTakeALineOfTheirOwn();
    void everyStopOfTabShowsTheKeys_data();
    void everyStopOfTabShowsTheKeys();
    void largeWindowShowsNoIdleScrollBar();
    void settingsWindowKeepsItsControls_data();
    void settingsWindowKeepsItsControls();

private:
    // Stages `scene` and finds nothing of it out of sight, cut or wider than the window.
    void showsEverything(Scene scene, bool dark, qreal desktopFont, bool shortScreen, const QString &shotPrefix);

    TestHome m_home;
    ScreenScenes m_scenes;
};

namespace {
bool isControl(QWidget *w)
{
    return qobject_cast<QAbstractButton *>(w) || qobject_cast<ClickableArea *>(w);
}

bool isText(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        return !label->text().isEmpty() && label->pixmap().isNull();
    return qobject_cast<ElidedLabel *>(w);
}

QString describe(QWidget *w)
{
    QString text;
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        text = b->text();
    else if (auto *l = qobject_cast<QLabel *>(w))
        text = l->text();
    else if (auto *e = qobject_cast<ElidedLabel *>(w))
        text = e->text();
    return QStringLiteral("%1 \"%2\" (%3)").arg(w->metaObject()->className(), text.left(40), w->objectName());
}

// The texts the window holds whole: its labels' and buttons' texts and its lists' rows, where a
// text that ends in an ellipsis of its own ("Choose Folder…") can be found.
QStringList wholeTexts(QWidget *window)
{
    QStringList out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            out << b->text();
        else if (auto *e = qobject_cast<ElidedLabel *>(w))
            out << e->text();
        else if (auto *l = qobject_cast<QLabel *>(w))
            out << l->text();
        else if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->model()) {
            const QAbstractItemModel *model = view->model();
            // Every role, a list's own ones too (a row's description).
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
                for (int role = 0; role < Qt::UserRole + 64; ++role)
                    if (const QVariant value = model->index(row, 0, view->rootIndex()).data(role);
                        value.typeId() == QMetaType::QString)
                        out << value.toString();
        }
    }
    return out;
}

// The drawn lines cut short at their end: a figure or a word cut there has lost its meaning
// ("18/3…", "Protected It…"), where a name shortened in its middle keeps both its ends. The last
// of the lines a wrapped text takes may end so: it goes on from the lines above it.
QStringList cutAtTheEnd(QWidget *window)
{
    const QStringList whole = wholeTexts(window);
    QStringList out;
    for (const QString &line : PaintedText::of(window)) {
        const QString shown = line.trimmed();
        if (!shown.endsWith(u'\u2026'))
            continue;
        const QString start = shown.chopped(1);
        const auto any = [&](auto test) { return std::any_of(whole.begin(), whole.end(), test); };
        if (any([&](const QString &text) { return text.contains(shown); }))
            continue; // an ellipsis of its own
        const bool opens = any([&](const QString &text) { return text.startsWith(start); });
        if (!opens && any([&](const QString &text) { return text.contains(start); }))
            continue;
        out << QStringLiteral("cut at its end: \"%1\"").arg(shown);
    }
    return out;
}

// What of the window's controls and texts cannot be seen: anything cut off sideways by one of
// its containers, cut off from above or below by anything but a scrolling area, squeezed below
// the width its text needs, any text drawn cut short at its end or over another text of its
// list's row, and any scroll bar that scrolls sideways.
QStringList problems(QWidget *window)
{
    QStringList out = cutAtTheEnd(window) + PaintedText::overlapsInRows(window);
    // A page wider than the room it is given puts its right part, the controls there with it,
    // out of reach.
    for (auto *area : window->findChildren<QScrollArea *>())
        if (area->isVisible() && area->widget() && area->widget()->width() > area->viewport()->width())
            out << "wider than its window: " + describe(area->widget());
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
            if (area->horizontalScrollBar()->isVisible())
                out << "scrolls sideways: " + describe(w);
            if (area->verticalScrollBar()->isVisible() && area->verticalScrollBar()->maximum() == 0)
                out << "scroll bar with nothing to scroll: " + describe(w);
            continue;
        }
        const bool control = isControl(w);
        if (!control && !isText(w))
            continue;
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        if (r.isEmpty()) {
            out << "no room: " + describe(w);
            continue;
        }
        if (auto *button = qobject_cast<QPushButton *>(w); button && button->width() < button->sizeHint().width())
            out << "squeezed: " + describe(w);
        if (auto *label = qobject_cast<QLabel *>(w); label && !label->wordWrap()) {
            for (const QString &line : label->text().split(u'\n'))
                if (label->contentsRect().width() < label->fontMetrics().horizontalAdvance(line)) {
                    out << "text cut: " + describe(w);
                    break;
                }
        }
        // A wrapping label given less height than its lines need shows only its first words.
        if (auto *label = qobject_cast<QLabel *>(w); label && label->wordWrap() && !label->text().isEmpty()
                                                     && label->height() < label->heightForWidth(label->width()))
            out << "lines cut: " + describe(w);
        // Cut short at its end where it lies out of sight, below a scrolling page's fold: what is
        // not drawn yet is cut all the same.
        if (auto *elided = qobject_cast<ElidedLabel *>(w);
            elided && elided->maxLines() == 1 && elided->elideMode() == Qt::ElideRight
            && elided->shownText() != Platform::visibleText(elided->text()))
            out << "cut at its end: " + describe(w);
        // The same for a name or a path that may take several lines: its last line would be lost.
        if (auto *elided = qobject_cast<ElidedLabel *>(w);
            elided && elided->maxLines() > 1 && elided->height() < elided->heightForWidth(elided->width()))
            out << "lines cut: " + describe(w);
        // Below (or above) a scrolling area's edge is only out of sight until scrolled to.
        bool scrolledTo = false;
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
            const QRect clip(p->mapTo(window, QPoint(0, 0)), p->size());
            if (r.left() < clip.left() || r.right() > clip.right()) {
                out << "cut sideways: " + describe(w);
                break;
            }
            scrolledTo = scrolledTo
                         || (qobject_cast<QAbstractScrollArea *>(p->parentWidget())
                             && static_cast<QAbstractScrollArea *>(p->parentWidget())->viewport() == p);
            if (!scrolledTo && control && (r.top() < clip.top() || r.bottom() > clip.bottom())) {
                out << "cut off: " + describe(w);
                break;
            }
            if (p == window)
                break;
        }
    }
    return out;
}

}

void tst_ScreensAtMinimumSize::initTestCase()
{
    QCOMPARE(ScreenScenes::kFolderName.size(), 110);
    QCOMPARE(ScreenScenes::kDestinationName.size(), 110);
    QVERIFY(m_scenes.build(m_home.path()));
}

// Every scene, light and dark, with the desktop's default font at `desktopFont` points (0: the
// test platform's, the usual one). The usual font and 16 pt are two test functions, so that the
// program's share of the suite runs as two tests side by side.
static void addSceneRows(qreal desktopFont)
{
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<qreal>("desktopFont");
    const QByteArray suffix = desktopFont > 0 ? "-" + QByteArray::number(desktopFont) + "pt" : QByteArray();
    for (const auto &[name, scene] : ScreenScenes::all()) {
        QTest::newRow(QByteArray(name) + suffix) << scene << false << desktopFont;
        QTest::newRow(QByteArray(name) + suffix + "-dark") << scene << true << desktopFont;
    }
}

void tst_ScreensAtMinimumSize::everyControlIsInView_data()
{
    addSceneRows(0.0);
}

void tst_ScreensAtMinimumSize::everyControlIsInViewAt16pt_data()
{
    addSceneRows(16.0);
}

void tst_ScreensAtMinimumSize::everyControlIsInView()
{
    QFETCH(Scene, scene);
    QFETCH(bool, dark);
    QFETCH(qreal, desktopFont);
    showsEverything(scene, dark, desktopFont, false, "minimum-");
}

void tst_ScreensAtMinimumSize::everyControlIsInViewAt16pt()
{
    everyControlIsInView();
}

void tst_ScreensAtMinimumSize::showsEverything(Scene scene, bool dark, qreal desktopFont, bool shortScreen,
                                               const QString &shotPrefix)
{
    ViewTesting::forgetConfiguration(m_home);
    ViewTesting::ScopedAppearance appearance(dark);
    const ViewTesting::ScopedDesktopFont font(desktopFont);
    AppPlatform::ScopedScriptedDialogs dialogs;
    SorvaneApp app;
    MainWindow *window = nullptr;
    m_scenes.stage(app, dialogs, scene, window, shortScreen);
    if (QTest::currentTestFailed())
        return;
    window->grab().save(shotPath(shotPrefix + QTest::currentDataTag()));
    QStringList found = problems(window);
    // The first start's welcome is taken in at a glance: its features stand whole above
    // "Continue", none of them cut by the fold.
    if (auto *welcome = window->findChild<QScrollArea *>("welcomeStep");
        welcome && welcome->isVisible() && welcome->verticalScrollBar()->maximum() > 0)
        found << "the welcome's features go below the fold";
    QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
    app.state().engine()->setRunning(false);
}

void tst_ScreensAtMinimumSize::fullDataFitsTheWindow_data()
{
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<bool>("shortScreen");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<qreal>("desktopFont");
    for (const auto &[name, scene] : ScreenScenes::fullData())
        for (const bool shortScreen : {false, true})
            for (const qreal font : {0.0, 16.0})
                for (const bool dark : {false, true})
                    QTest::newRow(qPrintable(QStringLiteral("%1-%2%3%4")
                                                 .arg(name, shortScreen ? "1366x768@125" : "860x641",
                                                      font > 0 ? "-16pt" : "", dark ? "-dark" : "")))
                        << scene << shortScreen << dark << font;
}

// The user's own folders, names and figures at their fullest, on the smallest window and on a
// small screen at 125 %: no page grows wider than its window, and no text is cut at its end.
void tst_ScreensAtMinimumSize::fullDataFitsTheWindow()
{
    QFETCH(Scene, scene);
    QFETCH(bool, shortScreen);
    QFETCH(bool, dark);
    QFETCH(qreal, desktopFont);
    showsEverything(scene, dark, desktopFont, shortScreen, "full-");
}

void tst_ScreensAtMinimumSize::itemNamesTakeALineOfTheirOwn_data()
{
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<QString>("name");
    // The destination of the list shown, drawn whole, and the end its item's own destination is
    // drawn with: its name, whole; empty for items without one.
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("destinationEnd");
    QTest::addColumn<qreal>("desktopFont");
    for (const qreal font : {0.0, 16.0}) {
        const QByteArray pt = font > 0 ? "-16pt" : "";
        QTest::newRow("junk-cleaner-trash" + pt)
            << Scene::junkCleanerTrash << ScreenScenes::kUsualTrashName << QString() << QString() << font;
        QTest::newRow("junk-cleaner" + pt)
            << Scene::junkCleaner << ScreenScenes::kUsualCacheName << QString() << QString() << font;
        // A row's destination is a whole path: at 16 pt the list leaves it, shortened in its middle,
        // too little for the name at its end.
        QTest::newRow("organiser" + pt) << Scene::organiser << ScreenScenes::kUsualPictureName << "Downloads/Images"
                                        << (font > 0 ? QString() : "/" + ScreenScenes::kUsualPictureName) << font;
    }
}

// An item's name of a usual length is drawn whole in the smallest window, nothing of its row over
// another: where its size beside it leaves it too little room, the name takes the line and the
// size goes under it. Where the size would then leave the destination a few letters, the
// destination takes that line, its end whole, and the size goes under it; the destination of the
// list takes a line of its own.
void tst_ScreensAtMinimumSize::itemNamesTakeALineOfTheirOwn()
{
    QFETCH(Scene, scene);
    QFETCH(QString, name);
    QFETCH(QString, destination);
    QFETCH(QString, destinationEnd);
    QFETCH(qreal, desktopFont);
    ViewTesting::forgetConfiguration(m_home);
    const ViewTesting::ScopedDesktopFont font(desktopFont);
    AppPlatform::ScopedScriptedDialogs dialogs;
    SorvaneApp app;
    MainWindow *window = nullptr;
    m_scenes.stage(app, dialogs, scene, window);
    if (QTest::currentTestFailed())
        return;
    const QStringList drawn = PaintedText::of(window);
    QVERIFY2(drawn.contains(name), qPrintable(drawn.join(" | ")));
    const QStringList overlaps = PaintedText::overlapsInRows(window);
    QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join("\n")));
    if (!destination.isEmpty())
        QVERIFY2(drawn.contains(destination), qPrintable(drawn.join(" | ")));
    if (!destinationEnd.isEmpty())
        QVERIFY2(std::any_of(drawn.begin(), drawn.end(),
                             [&](const QString &line) { return line.endsWith(destinationEnd); }),
                 qPrintable(drawn.join(" | ")));
    app.state().engine()->setRunning(false);
}

namespace {

// Where a control shows that the keys are on it, in its window: a list's row with the keys, else
// the whole control.
QRect markOf(QWidget *control)
{
    QWidget *window = control->window();
    if (auto *list = qobject_cast<QAbstractItemView *>(control); list && list->currentIndex().isValid()) {
        const QRect row = list->visualRect(list->currentIndex());
        return QRect(list->viewport()->mapTo(window, row.topLeft()), row.size());
    }
    return QRect(control->mapTo(window, QPoint()), control->size());
}

// The part of the window that the control's containers leave in sight.
QRect sightOf(QWidget *control)
{
    QWidget *window = control->window();
    QRect sight = window->rect();
    for (QWidget *p = control->parentWidget(); p && p != window; p = p->parentWidget())
        sight &= QRect(p->mapTo(window, QPoint()), p->size());
    return sight;
}

// What is wrong with how the control the keys are on shows them: its mark out of sight, or
// fewer than a ring's worth of pixels drawn 3:1 or more apart from the control without the keys.
QString markFault(QWidget *control)
{
    QWidget *window = control->window();
    const QRect mark = markOf(control);
    const QRect sight = sightOf(control);
    const QString name = QStringLiteral("%1 \"%2\"").arg(control->metaObject()->className(), control->objectName());
    if (!sight.contains(mark) && !(mark.height() > sight.height() && mark.width() >= sight.width()))
        return name + " out of sight";
    const QRect shown = mark & sight;
    const QImage ringed = window->grab(shown).toImage();
    window->setFocus(Qt::OtherFocusReason);
    if (!ViewTesting::postedEventsDelivered())
        return name + ": events never stop";
    const QImage plain = window->grab(shown).toImage();
    control->setFocus(Qt::TabFocusReason);
    if (!ViewTesting::postedEventsDelivered())
        return name + ": events never stop";
    int marked = 0;
    for (int y = 0; y < ringed.height(); ++y)
        for (int x = 0; x < ringed.width(); ++x) {
            const double a = ViewTesting::luminance(ringed.pixelColor(x, y));
            const double b = ViewTesting::luminance(plain.pixelColor(x, y));
            marked += (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05) >= 3.0;
        }
    // The least a ring round a small symbol button draws.
    constexpr int kRing = 60;
    return marked >= kRing ? QString() : QStringLiteral("%1 hardly marked (%2 pixels)").arg(name).arg(marked);
}

}

void tst_ScreensAtMinimumSize::everyStopOfTabShowsTheKeys_data()
{
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<bool>("dark");
    for (const auto &[name, scene] : ScreenScenes::all()) {
        QTest::newRow(name) << scene << false;
        QTest::newRow(QByteArray(name) + "-dark") << scene << true;
    }
}

// Tab goes round the window, and wherever it stops the keys show: the control (or the list's
// row) is in sight and plainly marked, in either appearance.
void tst_ScreensAtMinimumSize::everyStopOfTabShowsTheKeys()
{
    QFETCH(Scene, scene);
    QFETCH(bool, dark);
    ViewTesting::forgetConfiguration(m_home);
    ViewTesting::ScopedAppearance appearance(dark);
    AppPlatform::ScopedScriptedDialogs dialogs;
    SorvaneApp app;
    MainWindow *window = nullptr;
    m_scenes.stage(app, dialogs, scene, window);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(QTest::qWaitForWindowActive(window));
    if (MainView *main = window->mainView())
        main->sidebar()->list()->setFocus(Qt::TabFocusReason);
    else
        QTest::keyClick(window, Qt::Key_Tab);
    QList<QWidget *> stops;
    QStringList faults;
    for (int step = 0; step < 100; ++step) {
        QWidget *at = QApplication::focusWidget();
        QVERIFY2(at && at->window() == window, "the keys left the window");
        if (stops.contains(at))
            break;
        stops << at;
        QVERIFY(ViewTesting::postedEventsDelivered());
        if (const QString fault = markFault(at); !fault.isEmpty())
            faults << fault;
        QTest::keyClick(at, Qt::Key_Tab);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    app.state().engine()->setRunning(false);
}

// With room to spare a screen shows no scroll bar: one only appears where there is something
// to scroll.
void tst_ScreensAtMinimumSize::largeWindowShowsNoIdleScrollBar()
{
    ViewTesting::forgetConfiguration(m_home);
    SorvaneApp app;
    ScreenScenes::answerHealthAndAppsAtOnce(app.state());
    app.state().setOnboardingCompleted(true);
    MainWindow *window = app.openMainWindow();
    window->resize(1500, 1500);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    for (const auto &section : ScreenCatalogue::sidebarSections())
        for (S screen : section.screens) {
            window->mainView()->sidebar()->activate(screen);
            ScreenScenes::settle();
            QTRY_VERIFY(window->mainView()->detail()->currentView()->isVisible());
            ScreenScenes::settle();
            for (QAbstractScrollArea *area : window->mainView()->detail()->findChildren<QAbstractScrollArea *>()) {
                if (!area->isVisible())
                    continue;
                QVERIFY2(!area->verticalScrollBar()->isVisible() || area->verticalScrollBar()->maximum() > 0,
                         qPrintable(ScreenCatalogue::title(screen)));
            }
        }
}

void tst_ScreensAtMinimumSize::settingsWindowKeepsItsControls_data()
{
    QTest::addColumn<bool>("withDestination");
    QTest::addColumn<qreal>("desktopFont");
    QTest::newRow("long destination and folder") << true << 0.0;
    QTest::newRow("no destination") << false << 0.0;
    QTest::newRow("long destination and folder, 16pt") << true << 16.0;
}

void tst_ScreensAtMinimumSize::settingsWindowKeepsItsControls()
{
    QFETCH(bool, withDestination);
    QFETCH(qreal, desktopFont);
    ViewTesting::forgetConfiguration(m_home);
    const ViewTesting::ScopedDesktopFont font(desktopFont);
    SorvaneApp app;
    AppState &state = app.state();
    ScreenScenes::answerHealthAndAppsAtOnce(state);
    state.addCustomSource(QUrl::fromLocalFile(m_scenes.folder()));
    if (withDestination)
        state.setSelectedDestination(
            BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(m_scenes.destination())));
    SettingsWindow *settings = app.showSettings();
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    ScreenScenes::settle();
    settings->grab().save(shotPath(QString("settings-window-") + (withDestination ? "long" : "empty")
                                   + (desktopFont > 0 ? "-large-font" : "")));
    QVERIFY(settings->width() >= 450 && settings->height() >= 300);
    const QStringList found = problems(settings);
    QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
}

QTEST_MAIN(tst_ScreensAtMinimumSize)
#include "tst_ScreensAtMinimumSize.moc"
