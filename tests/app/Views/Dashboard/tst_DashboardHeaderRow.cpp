// The dashboard's header row keeps still: its buttons stay where they are whatever comes and
// goes below them, and the keyboard stays on the button it was on while the rows are drawn anew.

#include "Services/BackupEngine.h"
#include "State/AppState.h"
#include "TestHome.h"
#include "Views/Dashboard/DashboardVM.h"
#include "Views/Dashboard/DashboardView.h"

#include "../../ViewTesting.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {
template <typename T>
T *find(QWidget *root, const QString &name)
{
    return root->findChild<T *>(name);
}
}

class tst_DashboardHeaderRow : public QObject
{
    Q_OBJECT

private:
    TestHome m_home;

private slots:
    void init() { ViewTesting::forgetConfiguration(m_home); }

    // The header's buttons stay where they are: the scroll bar that an alert or a run's panel
    // brings keeps its room beforehand, and "Cancel Backup" stands where "Backup Now" stood, as
    // wide as it.
    void headerButtonsStayPut_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("dark");
        QTest::newRow("an alert") << "alert" << false;
        QTest::newRow("a run starts") << "run" << false;
        QTest::newRow("a run ends") << "run ends" << false;
        QTest::newRow("an alert, dark") << "alert" << true;
    }
    void headerButtonsStayPut()
    {
        QFETCH(QString, change);
        QFETCH(bool, dark);
        const ViewTesting::ScopedAppearance appearance(dark);
        AppState state;
        ViewTesting::leaveHealthAndAppsUnanswered(state);
        if (change == "run ends")
            state.engine()->setRunning(true);
        DashboardView view(new DashboardVM(state));
        view.refresh();
        // Just as high as the content, so that whatever comes in brings the scroll bar.
        auto *scroll = view.findChild<QScrollArea *>();
        QVERIFY(scroll);
        QScrollBar *bar = scroll->verticalScrollBar();
        // Lays out what waits to be: a row laid out asks its own rows to lay out in turn.
        const auto settle = [] {
            for (int depth = 0; depth < 6; ++depth)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        };
        int height = 300;
        view.resize(620, height);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        settle();
        while (bar->maximum() > 0 && height < 3000) {
            height += 8;
            view.resize(620, height);
            settle();
        }
        QTRY_VERIFY(!bar->isVisible());
        QTRY_COMPARE(scroll->widget()->width(), scroll->viewport()->width());
        settle();
        // Where a button stands once shown (a redrawn row shows its new buttons a turn later).
        const auto placeOf = [&view](const char *name) {
            QWidget *w = find<QWidget>(&view, name);
            return w && w->isVisible() ? QRect(w->mapTo(&view, QPoint(0, 0)), w->size()) : QRect();
        };
        const char *runButton = change == "run ends" ? "cancelBackup" : "backupNow";
        QTRY_VERIFY(!placeOf("quickClean").isEmpty() && !placeOf(runButton).isEmpty());
        settle();
        const QRect quickClean = placeOf("quickClean");
        const QRect backup = placeOf(runButton);
        QVERIFY(!quickClean.isEmpty() && !backup.isEmpty());

        if (change == "alert") {
            find<QPushButton>(&view, "backupNow")->click(); // no destination: an alert
            QTRY_VERIFY(find<QWidget>(&view, "alertsSection"));
        } else {
            state.engine()->setRunning(change == "run");
            QTRY_VERIFY(find<QWidget>(&view, change == "run" ? "cancelBackup" : "backupNow"));
        }
        if (change != "run ends")
            QTRY_VERIFY(bar->isVisible());
        // The content has taken the width the bar leaves it, and its rows are laid out.
        const char *after = change == "run" ? "cancelBackup" : "backupNow";
        QTRY_COMPARE(scroll->widget()->width(), scroll->viewport()->width());
        QTRY_VERIFY(!placeOf("quickClean").isEmpty() && !placeOf(after).isEmpty());
        settle();
        QCOMPARE(placeOf("quickClean"), quickClean);
        QCOMPARE(placeOf(after).right(), backup.right());
        QCOMPARE(placeOf(after).left(), backup.left());
        const QString shot = QString("dashboard-buttons-%1%2").arg(change, dark ? "-dark" : "").replace(' ', '-');
        view.grab().save(ViewTesting::shotPath(shot));
    }

    // The dashboard draws its rows anew on every change: the keyboard stays on the header's
    // button it was on (on "Cancel Backup" where "Backup Now" stood, and back) instead of falling
    // to the page.
    void keyboardStaysOnItsButton_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("Backup Now raises an alert") << "press"
                                                    << "backupNow"
                                                    << "backupNow";
        QTest::newRow("a run starts") << "run"
                                      << "backupNow"
                                      << "cancelBackup";
        QTest::newRow("a run ends") << "run ends"
                                    << "cancelBackup"
                                    << "backupNow";
        QTest::newRow("Quick Clean, a run starting") << "run"
                                                     << "quickClean"
                                                     << "quickClean";
    }
    void keyboardStaysOnItsButton()
    {
        QFETCH(QString, change);
        QFETCH(QString, before);
        QFETCH(QString, after);
        AppState state;
        ViewTesting::leaveHealthAndAppsUnanswered(state);
        if (change == "run ends")
            state.engine()->setRunning(true);
        DashboardView view(new DashboardVM(state));
        view.resize(620, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QTRY_VERIFY(find<QWidget>(&view, qPrintable(before)) && find<QWidget>(&view, qPrintable(before))->isVisible());
        find<QWidget>(&view, qPrintable(before))->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget()->objectName(), before);

        if (change == "press") {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); // no destination: an alert
            QTRY_VERIFY(find<QWidget>(&view, "alertsSection"));
        } else {
            state.engine()->setRunning(change == "run");
            QTRY_VERIFY(find<QWidget>(&view, change == "run" ? "cancelBackup" : "backupNow"));
        }
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->isVisible());
        QCOMPARE(QApplication::focusWidget()->objectName(), after);
    }
};

QTEST_MAIN(tst_DashboardHeaderRow)
#include "tst_DashboardHeaderRow.moc"
