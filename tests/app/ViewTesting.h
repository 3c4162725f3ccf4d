#pragma once

// Helpers shared by the windowed application's tests.

#include "Components/CheckableRowDelegate.h"
#include "Components/RowDelegate.h"
#include "MainWindow.h"
#include "Platform/Theme.h"
#include "Services/ActivityStore.h"
#include "SorvaneApp.h"
#include "State/AppState.h"
#include "State/StoreWriter.h"
#include "TestHome.h"

#include <QApplication>

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QSignalSpy>
#include <QString>
#include <QTextDocument>
#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace ViewTesting {

// The activity log as stored, once the store writer has written what it was given: the
// screens append their entries there.
inline QJsonArray activityLog()
{
    if (!StoreWriter::shared().finish(10000))
        qWarning("The store writer had not ended its writes.");
    return QJsonDocument::fromJson(TestFiles::read(ActivityStore::shared().filePath())).array();
}

// Where a test saves the picture of a screen: "screenshots" next to the test programs, so each
// change's look can be compared with the one before.
inline QString shotPath(const QString &name)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(dir);
    return dir + "/" + name + ".png";
}

// The text of the label named name inside view; "<none>" when there is no such label.
inline QString labelText(QWidget *view, const QString &name)
{
    auto *l = view->findChild<QLabel *>(name);
    return l ? l->text() : QString("<none>");
}

// Whether the widget named name inside root is there and would be seen while root is.
inline bool shown(QWidget *root, const QString &name)
{
    auto *w = root->findChild<QWidget *>(name);
    return w && w->isVisibleTo(root);
}

// Shows `view` at `width` by `height` and waits until it is on the screen.
inline bool shownAt(QWidget *view, int width, int height)
{
    view->resize(width, height);
    view->show();
    return QTest::qWaitForWindowExposed(view);
}

// The names of the recommended folders that are switched on, in their order.
inline QStringList enabledNames(const AppState &state)
{
    QStringList out;
    for (const RecommendedFolder &f : state.recommendedFolders())
        if (f.isEnabled)
            out << f.name;
    return out;
}

// Shows widgets made during its lifetime in the dark or the light appearance, and brings the
// light one back at its end.
class ScopedAppearance
{
public:
    explicit ScopedAppearance(bool dark) { apply(dark); }
    ~ScopedAppearance() { apply(false); }
    ScopedAppearance(const ScopedAppearance &) = delete;
    ScopedAppearance &operator=(const ScopedAppearance &) = delete;

private:
    static void apply(bool dark)
    {
        Theme::setDark(dark);
        QApplication::setPalette(Theme::palette());
    }
};

// Stands for a desktop whose default font is `points` large, for the widgets made during its
// lifetime: the text styles follow it, and so does the application's font, as at start-up. At
// its end the test platform's own font comes back. No points (0) leave the usual font, so that a
// table of cases can hold both.
class ScopedDesktopFont
{
public:
    explicit ScopedDesktopFont(qreal points) : m_before(QApplication::font()), m_changed(points > 0)
    {
        if (!m_changed)
            return;
        QFont desktop = QApplication::font();
        desktop.setPointSizeF(points);
        Theme::setDesktopFont(desktop);
        Theme::applyFontToApplication();
    }
    ~ScopedDesktopFont()
    {
        if (!m_changed)
            return;
        Theme::setDesktopFont(std::nullopt);
        QApplication::setFont(m_before);
    }
    ScopedDesktopFont(const ScopedDesktopFont &) = delete;
    ScopedDesktopFont &operator=(const ScopedDesktopFont &) = delete;

private:
    QFont m_before;
    bool m_changed;
};

// Keeps the health score and the application list of `state` out of a test: every computation
// or scan asked for ends without an answer, so the score stays unset and a scan, once started,
// stays running. Set on the state before the first screen that asks for them is built.
inline void leaveHealthAndAppsUnanswered(AppState &state)
{
    state.health()->setProvider([](const std::optional<QDateTime> &) { return QFuture<HealthScore>(); });
    state.installedApps()->setProvider([] { return QFuture<QList<AppInfo>>(); });
}

// The main window of `app`, past the welcome, once it is active; nullptr where it never is. The
// health score and the application scan stay unanswered, so that nothing else moves the keys.
inline MainWindow *openMainWindow(SorvaneApp &app)
{
    leaveHealthAndAppsUnanswered(app.state());
    app.state().setOnboardingCompleted(true);
    MainWindow *window = app.openMainWindow();
    return QTest::qWaitForWindowActive(window) ? window : nullptr;
}

// Starts a case from a first launch: no configuration left by the case before.
inline void forgetConfiguration(const TestHome &home)
{
    QFile::remove(home.sorvaneDataFolder() + "/config.json");
}

// The onboarding's pages have stopped sliding: only the current step's page shows, in place.
// (Its position alone can reach its end a frame before the page that leaves is put away.)
inline bool onboardingSlideEnded(QWidget *onboarding)
{
    int shown = 0;
    for (const char *name : {"welcomeStep", "destinationStep"}) {
        const QWidget *page = onboarding->findChild<QWidget *>(name);
        if (!page || !page->isVisible())
            continue;
        if (page->x() != 0)
            return false;
        ++shown;
    }
    return shown == 1;
}

// What a tooltip puts on screen: Qt renders a tooltip that looks like markup as HTML.
inline QString shownToolTip(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument doc;
    doc.setHtml(tip);
    return doc.toPlainText();
}

// The relative luminance of a colour, as contrast ratios count it.
inline double luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The contrast between a control's fill, read at its left edge, and the pixel of its middle
// that stands out most from it: for a button, its text. The control is taken as it shows in its
// window, over the window's background; the rounded corners and the outline are left out.
inline double textContrast(QWidget *control)
{
    QWidget *window = control->window();
    const QImage picture = window->grab(QRect(control->mapTo(window, QPoint()), control->size())).toImage();
    const int inset = 8;
    const double fill = luminance(picture.pixelColor(inset / 2, picture.height() / 2));
    double best = 1;
    for (int y = picture.height() / 4; y < picture.height() * 3 / 4; ++y)
        for (int x = inset; x < picture.width() - inset; ++x) {
            const double l = luminance(picture.pixelColor(x, y));
            best = std::max(best, (std::max(l, fill) + 0.05) / (std::min(l, fill) + 0.05));
        }
    return best;
}

// How plainly a ring marks a row: the weakest, over its four edges, of the strongest contrast
// between the row drawn with the mark (`ringed`) and without it (`plain`), along a line across
// the middle of each edge, `reach` device-independent pixels in from it.
inline double ringContrast(const QImage &ringed, const QImage &plain, int reach = 5)
{
    const auto contrast = [](const QColor &a, const QColor &b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    const int w = ringed.width(), h = ringed.height();
    const int inset = int(reach * ringed.devicePixelRatio());
    const auto strongest = [&](bool horizontal, int from, int to) {
        double best = 1;
        for (int d = from; d <= to; ++d) {
            const QPoint p = horizontal ? QPoint(w / 2, d) : QPoint(d, h / 2);
            best = std::max(best, contrast(ringed.pixelColor(p), plain.pixelColor(p)));
        }
        return best;
    };
    return std::min({strongest(true, 0, inset), strongest(true, h - 1 - inset, h - 1), strongest(false, 0, inset),
                     strongest(false, w - 1 - inset, w - 1)});
}

// The texts the list's rows show, in order.
inline QStringList rowTexts(QAbstractItemView *list)
{
    QStringList out;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        out << list->model()->index(row, 0).data().toString();
    return out;
}

// The first row that shows text; -1 where none does.
inline int rowNamed(QAbstractItemView *list, const QString &text)
{
    return int(rowTexts(list).indexOf(text));
}

// Clicks the named button that a row's delegate draws; false where the row has no such button.
[[nodiscard]] inline bool clickRowButton(QAbstractItemView *list, int row, const QString &name)
{
    const QModelIndex index = list->model()->index(row, 0);
    auto *delegate = qobject_cast<RowDelegate *>(list->itemDelegate());
    if (!delegate || !index.isValid())
        return false;
    for (const RowDelegate::Button &button : delegate->buttons(list->visualRect(index), index))
        if (button.name == name) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.rect.center());
            return true;
        }
    return false;
}

// Clicks the check (a checkmark, a box, a switch) that a row's delegate draws; false where the
// row has none.
[[nodiscard]] inline bool clickRowCheck(QAbstractItemView *list, int row)
{
    const QModelIndex index = list->model()->index(row, 0);
    auto *delegate = qobject_cast<CheckableRowDelegate *>(list->itemDelegate());
    if (!delegate || !index.isValid())
        return false;
    const QRect check = delegate->checkRect(list->visualRect(index), index);
    if (check.isEmpty())
        return false;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, check.center());
    return true;
}

// Puts Qt's model tester on the model of every list inside `view` (and on the model under a
// proxy), for as long as that model lives: each announcement that contradicts what the model
// answers fails the running test. Returns how many models it watches.
inline int testListModels(QWidget *view)
{
    int watched = 0;
    const auto watch = [&](QAbstractItemModel *model) {
        if (!model || model->property("modelTested").toBool())
            return;
        model->setProperty("modelTested", true);
        new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
        ++watched;
    };
    for (QAbstractItemView *list : view->findChildren<QAbstractItemView *>()) {
        watch(list->model());
        if (auto *proxy = qobject_cast<QAbstractProxyModel *>(list->model()))
            watch(proxy->sourceModel());
    }
    return watched;
}

// Delivers every event posted so far, and those they post in turn, until none is left: a change
// has then been laid out, moved and shown as far as it goes. Timers and the window system are
// left alone, so a spinning indicator does not keep it going; false when events still come
// after `rounds` rounds (something posts itself for ever).
[[nodiscard]] inline bool postedEventsDelivered(int rounds = 1000)
{
    class Counter : public QObject
    {
    public:
        int delivered = 0;
        bool eventFilter(QObject *, QEvent *) override
        {
            ++delivered;
            return false;
        }
    } counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    for (int round = 0; round < rounds; ++round) {
        counter.delivered = 0;
        QCoreApplication::sendPostedEvents();
        if (counter.delivered == 0)
            break;
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
    return counter.delivered == 0;
}

// Waits until the end of `future` has reached a watcher put on it now. A view model's own
// watcher was put on it earlier, so by then the view model has had its chance to take (or drop)
// the result: what it shows afterwards is what it made of it.
template <typename T>
[[nodiscard]] inline bool endHeard(const QFuture<T> &future)
{
    QFutureWatcher<T> heard;
    QSignalSpy ended(&heard, &QFutureWatcherBase::finished);
    heard.setFuture(future);
    return QTest::qWaitFor([&] { return ended.size() == 1; });
}

}
