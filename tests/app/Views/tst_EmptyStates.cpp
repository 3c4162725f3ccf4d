/*
 * Checks four placeholders that stand in for an empty screen: the size and tint of the symbol, the
 * fonts and colours of the title and message, the message's width, and the gaps between the three.
 * look_data gives one row per screen. look builds that screen's view from the row's key and waits
 * until a visible EmptyStateView appears. It then compares each measured value with the row and
 * saves a grab of the placeholder as a screenshot.
 */
#include "Components/EmptyStateView.h"
#include "Platform/SymbolIcons.h"
#include "Platform/Theme.h"
#include "Services/ActivityStore.h"
#include "State/AppState.h"
#include "Views/Clean/JunkCleanerVM.h"
#include "Views/Clean/JunkItemPanel.h"
#include "Views/DetailView.h"
#include "Views/Organise/OrganizerView.h"
#include "Views/Review/ActivityLogView.h"

#include "../ViewTesting.h"
#include "TestHome.h"

#include <QLabel>
#include <QtTest>

#include <memory>

// The placeholders that stand where nothing is chosen yet: the side panels beside a list speak
// quietly (a smaller, fainter symbol, secondary headline), the empty activity log keeps the large
// title, and each message wraps at its own width.
class tst_EmptyStates : public QObject
{
    Q_OBJECT

private slots:
    void look_data();
    void look();

private:
    TestHome m_home;
};

void tst_EmptyStates::look_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("symbolSize");
    QTest::addColumn<qreal>("symbolOpacity");
    QTest::addColumn<int>("titleStyle");
    QTest::addColumn<int>("titleColor");
    QTest::addColumn<int>("messageStyle");
    QTest::addColumn<int>("messageWidth"); // 0: as wide as the view
    QTest::addColumn<int>("spacing");      // between the symbol and the title
    QTest::addColumn<int>("textSpacing");  // between the title and the message

    using S = Theme::TextStyle;
    using C = Theme::Color;
    // Only the junk row has a message width of 0, so its message is limited by the placeholder's
    // own width; the other rows cap it at a fixed number of pixels.
    QTest::newRow("junk items") << "junk" << 40 << 0.4 << int(S::headline) << int(C::secondaryLabel)
                                << int(S::subheadline) << 0 << 12 << 12;
    QTest::newRow("organiser") << "organiser" << 44 << 0.3 << int(S::headline) << int(C::secondaryLabel)
                               << int(S::subheadline) << 340 << 12 << 12;
    QTest::newRow("activity log") << "activity" << 48 << 0.3 << int(S::title2) << int(C::label) << int(S::subheadline)
                                  << 380 << 14 << 14;
    QTest::newRow("detail area") << "detail" << 48 << 0.5 << int(S::title2) << int(C::label) << int(S::body) << 300
                                 << 20 << 8;
}

void tst_EmptyStates::look()
{
    QFETCH(QString, screen);
    QFETCH(int, symbolSize);
    QFETCH(qreal, symbolOpacity);
    QFETCH(int, titleStyle);
    QFETCH(int, titleColor);
    QFETCH(int, messageStyle);
    QFETCH(int, messageWidth);
    QFETCH(int, spacing);
    QFETCH(int, textSpacing);

    AppState state;
    JunkCleanerVM junk;
    ActivityStore store(m_home.filePath("log"));
    // Any key other than the first three falls through to the detail area's welcome view, so the
    // "detail" row depends on the else branch.
    std::unique_ptr<QWidget> view;
    if (screen == u"junk")
        view = std::make_unique<JunkItemPanel>(&junk);
    else if (screen == u"organiser")
        view = std::make_unique<OrganizerView>(new OrganizerVM(state));
    else if (screen == u"activity")
        view = std::make_unique<ActivityLogView>(store);
    else
        view = std::unique_ptr<QWidget>(DetailView::createWelcomeView());
    // A fixed 1000 by 700 gives every placeholder the same room, so the width checks below do not
    // depend on a default window size.
    view->resize(1000, 700);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));

    // The activity log shows its empty state once its log has been read, off the window's thread.
    const auto shownEmpty = [&view]() -> EmptyStateView * {
        for (EmptyStateView *e : view->findChildren<EmptyStateView *>())
            if (e->isVisibleTo(view.get()))
                return e;
        // When no child placeholder is visible, the view itself may be the placeholder, as the
        // welcome view is; otherwise this yields null and the retry goes on.
        return qobject_cast<EmptyStateView *>(view.get());
    };
    EmptyStateView *empty = nullptr;
    // QTRY_VERIFY processes events between tries, so the log's read can finish and show its
    // placeholder before this gives up.
    QTRY_VERIFY((empty = shownEmpty()));

    auto *symbol = empty->findChild<AppPlatform::SymbolView *>();
    QVERIFY(symbol);
    QCOMPARE(symbol->symbolSize(), symbolSize);
    // The symbol is always tinted secondaryLabel, and only its opacity changes from row to row,
    // for example 0.4 for the junk panel.
    QCOMPARE(symbol->color().rgba(), Theme::color(Theme::Color::secondaryLabel, symbolOpacity).rgba());

    auto *title = empty->findChild<QLabel *>("emptyStateTitle");
    QVERIFY(title);
    QCOMPARE(title->font().pixelSize(), Theme::pixelSize(Theme::TextStyle(titleStyle)));
    QCOMPARE(title->font().weight(), QFont::DemiBold);
    QCOMPARE(title->palette().color(QPalette::WindowText).rgba(), Theme::color(Theme::Color(titleColor)).rgba());
    // y() is in parent coordinates, so this gap holds only while the symbol and the title share
    // one parent.
    QCOMPARE(title->y() - (symbol->y() + symbol->height()), spacing);

    auto *message = empty->findChild<QLabel *>("emptyStateMessage");
    QVERIFY(message);
    QCOMPARE(message->font().pixelSize(), Theme::pixelSize(Theme::TextStyle(messageStyle)));
    QCOMPARE(message->palette().color(QPalette::WindowText).rgba(), Theme::color(Theme::Color::secondaryLabel).rgba());
    // As wide as its text up to its limit, and every wrapped line shown.
    const int whole = message->fontMetrics().horizontalAdvance(message->text()) + 2;
    // The one-line advance plus 2 is the width of the unwrapped text. With a 500 px message the
    // organiser row expects 340, and with a 200 px one it expects 202; the junk row instead caps
    // at the placeholder's width less 32.
    QCOMPARE(message->width(), messageWidth > 0 ? qMin(whole, messageWidth) : qMin(whole, empty->width() - 32));
    // heightForWidth is the height the wrapped text needs at this width, so a shorter label would
    // cut off its last lines.
    QVERIFY(message->height() >= message->heightForWidth(message->width()));
    QCOMPARE(message->y() - (title->y() + title->height()), textSpacing);
    // The shot is named after the screen key, for example empty-state-junk.
    empty->grab().save(ViewTesting::shotPath("empty-state-" + screen));
}

QTEST_MAIN(tst_EmptyStates)
#include "tst_EmptyStates.moc"
