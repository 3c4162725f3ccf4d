/*
 * Checks the dashboard's building blocks one widget at a time: the progress panel, source rows,
 * alert and status cards, the empty state, buttons, the confirmation box, the tappable area and
 * the text table. Each test builds a widget from a fixed value, reads back its child labels or
 * pixels and compares them with expected text, sizes or colours. The local `progress` helper and
 * the `grab` method are shared by most tests: the first fills a `BackupProgress` from three
 * counts, and the second lays a widget out at a set width before saving a screenshot under
 * `ViewTesting::shotPath`. Several tests are data-driven, so each row of a `_data` slot runs its
 * test once.
 */
#include "../ViewTesting.h"
#include "Components/ClickableArea.h"
#include "Components/ElidedLabel.h"
#include "Components/EmptyStateView.h"
#include "Components/L10n.h"
#include "Components/MessageBoxes.h"
#include "Components/ProgressPanel.h"
#include "Components/RiskAlertCard.h"
#include "Components/SourceRowCard.h"
#include "Components/StatusCard.h"
#include "Components/SymbolBadge.h"
#include "Components/Ui.h"
#include "Platform/SymbolIcons.h"
#include "Platform/Theme.h"
#include "TestHome.h"
#include <QMessageBox>

#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using ViewTesting::shownToolTip;

namespace {
// Builds a progress value in which every copied file counts as 1000 bytes. For example, 1234
// copied files give 1,234,000 bytes, which the panel test expects to read as "1.2 MB".
BackupProgress progress(qint64 copied, qint64 skipped, qint64 estimate, const QString &current = QString())
{
    BackupProgress p;
    p.filesCopied = copied;
    p.filesSkipped = skipped;
    p.totalFilesEstimate = estimate;
    p.currentFile = current;
    p.bytesCopied = copied * 1000;
    return p;
}
}

class tst_Cards : public QObject
{
    Q_OBJECT

private:
    // The first event pass lets the shown widget settle before its size hint is read. The second
    // pass applies the new width before the image is taken, so the shot has the width it was asked
    // for and the height that width needs.
    void grab(QWidget *w, const QString &name, int width = 520)
    {
        w->show();
        QCoreApplication::processEvents();
        w->resize(width, w->sizeHint().height());
        QCoreApplication::processEvents();
        w->grab().save(ViewTesting::shotPath(name));
    }

private slots:
    void progressPercentage_data()
    {
        QTest::addColumn<qint64>("copied");
        QTest::addColumn<qint64>("skipped");
        QTest::addColumn<qint64>("estimate");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("bar"); // in thousandths
        // Skipped files count toward progress: 20 copied and 9 skipped of 100 give 29%. With no
        // estimate the result is 0 however many files have passed. Past the estimate it stops at
        // 100% and 1000. The bar's thousandths are truncated, not rounded: 2 of 3 gives 666.
        QTest::newRow("no estimate") << qint64(5) << qint64(1) << qint64(0) << 0 << 0;
        QTest::newRow("1 of 3") << qint64(1) << qint64(0) << qint64(3) << 33 << 333;
        QTest::newRow("2 of 3") << qint64(2) << qint64(0) << qint64(3) << 66 << 666;
        QTest::newRow("29 of 100") << qint64(20) << qint64(9) << qint64(100) << 29 << 290;
        QTest::newRow("57 of 100") << qint64(57) << qint64(0) << qint64(100) << 57 << 570;
        QTest::newRow("more than estimated") << qint64(150) << qint64(3) << qint64(100) << 100 << 1000;
    }
    void progressPercentage()
    {
        QFETCH(qint64, copied);
        QFETCH(qint64, skipped);
        QFETCH(qint64, estimate);
        QFETCH(int, percent);
        QFETCH(int, bar);
        // A file name is given so the panel shows a running state, not the scanning one.
        const BackupProgress p = progress(copied, skipped, estimate, "IMG_2041.HEIC");
        QCOMPARE(ProgressPanel::percent(p), percent);
        ProgressPanel panel(p);
        // The label carries the same whole percent that `ProgressPanel::percent` returns, with a
        // "%" appended.
        QCOMPARE(panel.findChild<QLabel *>("percent")->text(), QString::number(percent) + "%");
        QCOMPARE(panel.findChild<QProgressBar *>()->value(), bar);
    }

    void progressPanelTexts()
    {
        // With nothing copied, skipped or estimated, the current-file line reads "Scanning…"
        // rather than a name.
        ProgressPanel panel(progress(0, 0, 0));
        QCOMPARE(panel.findChild<ElidedLabel *>("currentFile")->text(), QStringLiteral("Scanning\u2026"));
        grab(&panel, "progress-panel-scanning");
        // The file name contains markup, and the label must show it as typed, tags included.
        panel.setProgress(progress(1234, 5, 4000, "<b>Quarterly</b> report.pdf"));
        QCOMPARE(panel.findChild<ElidedLabel *>("currentFile")->text(), QStringLiteral("<b>Quarterly</b> report.pdf"));
        QStringList texts;
        // The figures may sit in any of the panel's labels, so all their texts are gathered and
        // searched.
        for (auto *l : panel.findChildren<QLabel *>())
            texts << l->text();
        QVERIFY(texts.contains("Backing Up\u2026"));
        QVERIFY(texts.contains("1234 copied"));
        QVERIFY(texts.contains("5 skipped"));
        // 1234 files at 1000 bytes each make 1,234,000 bytes, shown as "1.2 MB".
        QVERIFY(texts.contains("1.2 MB"));
        grab(&panel, "progress-panel-running");
    }

    // The panel's figures grow from a run's first file to a million, and its size through
    // every unit: each already has the room of its new text when the panel takes it, rather
    // than showing it cut until the dashboard has been laid out again.
    void progressPanelFiguresHaveTheirRoom_data()
    {
        // A nonzero value sets the desktop font to that size for the whole test.
        QTest::addColumn<qreal>("desktopFont"); // points; 0 leaves the usual font
        QTest::newRow("usual font") << 0.0;
        QTest::newRow("16 pt desktop font") << 16.0;
    }
    void progressPanelFiguresHaveTheirRoom()
    {
        QFETCH(qreal, desktopFont);
        const ViewTesting::ScopedDesktopFont font(desktopFont);
        // The panel is first laid out with zero figures, so each later text has to fit without the
        // panel being grabbed again.
        ProgressPanel panel(progress(0, 0, 0));
        grab(&panel, "progress-panel-start");
        QStringList cut;
        // "999 bytes", "999 KB", "94.5 MB", "999.9 MB", "999.99 GB", "999.99 TB", "999.99 PB".
        const QList<qint64> sizes{
            999, 999'499, 94'500'000, 999'949'999, 999'994'999'999, 999'994'999'999'999, 999'994'999'999'999'999};
        // `files` goes 1, 10, 100 … 1,000,000 over the seven steps, while `bytesCopied` takes the
        // next size from `sizes`. The count figures and the size figure therefore widen together,
        // against a fixed estimate of 2,000,000.
        for (qint64 step = 0, files = 1; step < sizes.size(); ++step, files *= 10) {
            BackupProgress p = progress(files, files, 2'000'000);
            p.bytesCopied = sizes[step];
            panel.setProgress(p);
            // Every label is checked right after `setProgress`, with no event pass in between. Any
            // label whose drawing width is less than its text's advance counts as cut.
            for (QLabel *figure : panel.findChildren<QLabel *>())
                if (figure->contentsRect().width() < figure->fontMetrics().horizontalAdvance(figure->text()))
                    cut << figure->text();
        }
        QVERIFY2(cut.isEmpty(), qPrintable("drawn cut: " + cut.join(", ")));
    }

    void sourceRowCardRemoveButtonOnlyWithAnAction()
    {
        // The third argument is `true` for both sources in this test.
        const BackupSource source(QUuid::createUuid(), QUrl::fromLocalFile("/home/user/Documents"), true);
        SourceRowCard plain(source);
        // A card built without a remove callback has no remove button at all.
        QVERIFY(!plain.removeButton());
        QCOMPARE(plain.findChild<SymbolBadge *>()->property("symbolName").toString(), QStringLiteral("doc.fill"));
        grab(&plain, "source-row");

        int removed = 0;
        // Sixty "d" characters make the path too long for 360 pixels. The last segment uses markup
        // and an entity so the test can check that the name is not rendered as rich text.
        const BackupSource deep(QUuid::createUuid(),
                                QUrl::fromLocalFile("/home/user/" + QString(60, 'd') + "/<u>Client &amp; Co"), true);
        // The callback counts calls, so the single click below must call it exactly once.
        SourceRowCard removable(deep, [&] { ++removed; });
        QVERIFY(removable.removeButton());
        removable.removeButton()->click();
        QCOMPARE(removed, 1);
        grab(&removable, "source-row-removable", 360);
        auto *name = removable.findChild<ElidedLabel *>("sourceName");
        QCOMPARE(name->text(), QStringLiteral("<u>Client &amp; Co")); // shown as typed, not as markup
        // `shownToolTip` turns the tooltip back into the text it displays, which must be the whole
        // name.
        QCOMPARE(shownToolTip(name->toolTip()), name->text());
        auto *path = removable.findChild<ElidedLabel *>("sourcePath");
        QCOMPARE(shownToolTip(path->toolTip()), deep.url.toLocalFile());
        // Less than two line spacings tall means the path was cut to one line instead of wrapping.
        QVERIFY(path->height() < 2 * path->fontMetrics().lineSpacing()); // one line
        QVERIFY(path->shownText().contains(QStringLiteral("\u2026")));
    }

    // The cards' one-line texts are as tall as their glyphs reach: an underscore sits below the
    // descent at small sizes and was cut off at the label's bottom edge.
    void elidedLineKeepsUnderscoresVisible_data()
    {
        QTest::addColumn<Theme::TextStyle>("style");
        QTest::addColumn<int>("weight");
        QTest::newRow("caption") << Theme::TextStyle::caption << -1;
        QTest::newRow("caption bold") << Theme::TextStyle::caption << int(QFont::DemiBold);
        QTest::newRow("subheadline") << Theme::TextStyle::subheadline << int(QFont::Medium);
        QTest::newRow("body") << Theme::TextStyle::body << -1;
        QTest::newRow("headline") << Theme::TextStyle::headline << -1;
        QTest::newRow("title3 bold") << Theme::TextStyle::title3 << int(QFont::Bold);
    }
    void elidedLineKeepsUnderscoresVisible()
    {
        QFETCH(Theme::TextStyle, style);
        QFETCH(int, weight);
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        // A weight of -1 is passed through as given in the data rows.
        auto *line = Ui::elidedLabel("my_backup_folder", style, Qt::ElideMiddle, Theme::Color::label, weight);
        layout->addWidget(line);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QFontMetrics fm = line->fontMetrics();
        // `boundingRect(u'_').bottom()` is measured from the baseline, so ascent + bottom + 1 is
        // the first pixel row below the underscore, counted from the label's top. The label must
        // be at least that tall.
        QVERIFY2(line->height() >= fm.ascent() + fm.boundingRect(u'_').bottom() + 1,
                 qPrintable(QString("height %1, underscore reaches %2")
                                .arg(line->height())
                                .arg(fm.ascent() + fm.boundingRect(u'_').bottom() + 1)));
        // Tall enough for the underscore, but still one line: below two line spacings.
        QVERIFY(line->height() < 2 * fm.lineSpacing());
    }

    void disabledProminentButtonReads_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void disabledProminentButtonReads()
    {
        QFETCH(bool, dark);
        // Sets light or dark appearance for the length of the test.
        const ViewTesting::ScopedAppearance appearance(dark);
        QWidget window;
        window.setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(&window);
        QPushButton *button = Ui::button("Start Backup", Ui::ButtonStyle::prominent);
        layout->addWidget(button);
        button->setEnabled(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The same 3:1 contrast floor applies in both appearances.
        const double contrast = ViewTesting::textContrast(button);
        QVERIFY2(contrast >= 3.0, qPrintable(QString::number(contrast)));
    }

    // A confirmation about a long name stays on the screen: its heading is shortened in the
    // middle, keeping both ends, and the whole name is in the heading's tooltip.
    void confirmationHeadingKeepsALongNameInTheBox_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("shortened");
        QTest::newRow("short") << "Move 3 items to Trash?" << false;
        // A single 240-character word cannot wrap, so only middle elision keeps it inside the box.
        QTest::newRow("long name without spaces") << "Remove \"" + QString(240, u'x') + "-end.app\"?" << true;
        // Forty repetitions of "word" joined by spaces. A heading like this could wrap, yet the
        // test still expects it shortened to one line.
        QTest::newRow("long name with spaces")
            << "Remove \"" + QStringList(QList<QString>(40, "word")).join(u' ') + " end.app\"?" << true;
    }
    void confirmationHeadingKeepsALongNameInTheBox()
    {
        QFETCH(QString, title);
        QFETCH(bool, shortened);
        // The box is created without a parent and is only closed at the end of the test.
        QMessageBox *box = Ui::confirmationBox(nullptr, title, "Nothing is permanently deleted.", "Move to Trash");
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box));
        // Qt's own object name for a message box's main text label.
        auto *heading = box->findChild<QLabel *>("qt_msgbox_label");
        QVERIFY(heading);
        QVERIFY2(box->width() <= 720, qPrintable(QString("the box is %1 wide").arg(box->width())));
        // The heading must end inside the box and its text must fit the heading's width, so no
        // part of it is drawn off the box.
        QVERIFY(heading->geometry().right() < box->width());
        QVERIFY(heading->fontMetrics().horizontalAdvance(heading->text()) <= heading->width());
        // The window title shows the same shortened text as the heading.
        QCOMPARE(box->windowTitle(), heading->text());
        QCOMPARE(heading->text() != title, shortened);
        if (shortened) {
            // Both ends survive the cut: the verb and opening quote at the start, and the
            // extension and question mark at the end.
            QVERIFY(heading->text().startsWith("Remove \""));
            QVERIFY(heading->text().endsWith("end.app\"?"));
            QCOMPARE(ViewTesting::shownToolTip(heading->toolTip()).remove(u'\n'), title); // wrapped to fit the screen
        }
        // The data tag names the shot, with spaces turned into dashes, for example
        // "confirmation-long-name-without-spaces".
        box->grab().save(ViewTesting::shotPath("confirmation-" + QString(QTest::currentDataTag()).replace(' ', '-')));
        box->close();
    }

    // A disabled bordered button fades its label, so it never reads as one to press.
    void disabledBorderedButtonFades_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<Ui::ButtonStyle>("style");
        QTest::newRow("light") << false << Ui::ButtonStyle::bordered;
        QTest::newRow("dark") << true << Ui::ButtonStyle::bordered;
        QTest::newRow("light, red text") << false << Ui::ButtonStyle::borderedDestructive;
        QTest::newRow("dark, red text") << true << Ui::ButtonStyle::borderedDestructive;
    }
    void disabledBorderedButtonFades()
    {
        QFETCH(bool, dark);
        QFETCH(Ui::ButtonStyle, style);
        const ViewTesting::ScopedAppearance appearance(dark);
        QWidget window;
        window.setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(&window);
        // Two otherwise identical buttons let the disabled one be measured against its own enabled
        // look.
        QPushButton *enabled = Ui::button("Re-scan", style, "arrow.clockwise");
        QPushButton *disabled = Ui::button("Re-scan", style, "arrow.clockwise");
        disabled->setEnabled(false);
        layout->addWidget(enabled);
        layout->addWidget(disabled);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const double on = ViewTesting::textContrast(enabled);
        const double off = ViewTesting::textContrast(disabled);
        // The part of the contrast ratio above 1 must at least halve. For example, an enabled
        // ratio of 7 allows a disabled ratio below 4 but above 1.2, so the text stays visible.
        QVERIFY2(off < 1 + (on - 1) * 0.5, qPrintable(QString("enabled %1, disabled %2").arg(on).arg(off)));
        QVERIFY2(off > 1.2, qPrintable(QString("disabled %1 cannot be seen").arg(off)));
    }

    // A button's symbol and its text stand apart, as on the system's own buttons.
    void buttonSymbolStandsApartFromItsText_data()
    {
        QTest::addColumn<bool>("prominent");
        QTest::newRow("bordered") << false;
        QTest::newRow("prominent") << true;
    }
    void buttonSymbolStandsApartFromItsText()
    {
        QFETCH(bool, prominent);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        QPushButton *button =
            Ui::button("Open in Finder", prominent ? Ui::ButtonStyle::prominent : Ui::ButtonStyle::bordered, "folder");
        layout->addWidget(button);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage look = button->grab().toImage();
        // The fill is sampled 6 pixels in from the left edge at mid-height, a point taken to be
        // background.
        const QColor fill = look.pixelColor(6, look.height() / 2);
        // Columns that hold anything but the fill, between the two side paddings.
        QList<bool> inked;
        for (int x = 0; x < look.width(); ++x) {
            bool ink = false;
            // The top and bottom 4 rows are skipped, so the border does not count as ink.
            for (int y = 4; y < look.height() - 4 && !ink; ++y) {
                const QColor c = look.pixelColor(x, y);
                // A column counts as ink once a pixel's red, green and blue differences from the
                // fill add up to more than 90.
                ink = std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green())
                          + std::abs(c.blue() - fill.blue())
                      > 90;
            }
            // The outer 4 columns on each side are forced to no ink, so the border's sides do not
            // start a run.
            inked << (x > 4 && x < look.width() - 4 && ink);
        }
        // The first run of ink is the symbol; the gap after it up to the text.
        int x = 0;
        // Skip the blank padding, then the symbol's run. The blank columns counted next are the
        // gap before the text begins.
        while (x < inked.size() && !inked[x])
            ++x;
        while (x < inked.size() && inked[x])
            ++x;
        int gap = 0;
        while (x < inked.size() && !inked[x]) {
            ++gap;
            ++x;
        }
        // The gap must be from 6 to 15 pixels: wide enough to set the symbol apart, but not so
        // wide it looks detached.
        QVERIFY2(gap >= 6 && gap < 16, qPrintable(QString::number(gap)));
    }

    // A tappable card (actions: p = press inside, r = release inside, o = release outside,
    // l = the pointer leaves, k = Space, e = Return).
    void clickableAreaFiresOnACompletedTap_data()
    {
        QTest::addColumn<QString>("actions");
        QTest::addColumn<int>("clicks");
        QTest::newRow("tap") << "pr" << 1;
        // Releasing at x = 150 lands outside the 100-pixel-wide area, so the press ends without a
        // click.
        QTest::newRow("released outside") << "po" << 0;
        // After the pointer leaves, even a release back inside must not count.
        QTest::newRow("left while pressed") << "plr" << 0;
        QTest::newRow("release without press") << "r" << 0;
        QTest::newRow("space") << "k" << 1;
        QTest::newRow("return") << "e" << 1;
    }
    void clickableAreaFiresOnACompletedTap()
    {
        QFETCH(QString, actions);
        QFETCH(int, clicks);
        ClickableArea area;
        area.resize(100, 60);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        // The spy is attached after the window is exposed, so only the scripted actions are
        // counted.
        QSignalSpy spy(&area, &ClickableArea::clicked);
        for (QChar a : actions) {
            if (a == 'p') {
                QTest::mousePress(&area, Qt::LeftButton, {}, QPoint(50, 30));
                // Each press must put the area in its pressed state before anything else happens.
                QVERIFY(area.isPressed());
            } else if (a == 'r') {
                QTest::mouseRelease(&area, Qt::LeftButton, {}, QPoint(50, 30));
            } else if (a == 'o') {
                QTest::mouseRelease(&area, Qt::LeftButton, {}, QPoint(150, 30));
            } else if (a == 'l') {
                QEvent leave(QEvent::Leave);
                // A leave event is sent directly, because a synthetic mouse move would not leave
                // the widget.
                QCoreApplication::sendEvent(&area, &leave);
            } else {
                QTest::keyClick(&area, a == 'k' ? Qt::Key_Space : Qt::Key_Return);
            }
        }
        QCOMPARE(spy.count(), clicks);
        // Whatever the sequence, the area must not stay pressed when it ends.
        QVERIFY(!area.isPressed());
    }

    void riskAlertCardsTakeTheirSeverityColour_data()
    {
        QTest::addColumn<int>("severity");
        QTest::addColumn<int>("color");
        // Enums travel through the data table as ints and are cast back in the test.
        QTest::newRow("low") << int(RiskAlert::Severity::low) << int(Theme::Color::blue);
        QTest::newRow("medium") << int(RiskAlert::Severity::medium) << int(Theme::Color::orange);
        QTest::newRow("high") << int(RiskAlert::Severity::high) << int(Theme::Color::red);
    }
    void riskAlertCardsTakeTheirSeverityColour()
    {
        QFETCH(int, severity);
        QFETCH(int, color);
        const RiskAlert alert("No Destination Selected", "Go to Settings and choose a backup destination first.",
                              RiskAlert::Severity(severity));
        RiskAlertCard card(alert);
        const QColor expected = Theme::color(Theme::Color(color));
        // The symbol takes the full severity colour, and the card's fill is that colour at 10%
        // opacity.
        QCOMPARE(card.findChild<AppPlatform::SymbolView *>()->color(), expected);
        QCOMPARE(card.fill(), Theme::withOpacity(expected, 0.1));
        // The title is plain text, so any markup in it would show as typed.
        QCOMPARE(card.findChild<QLabel *>("alertTitle")->textFormat(), Qt::PlainText);
        grab(&card, QStringLiteral("alert-") + QTest::currentDataTag());
    }

    // A failed run's reason names a path, says what to do about it, counts and points to the
    // report: however many lines that takes on a narrow page at a large font, every word of it is
    // drawn, since the dashboard scrolls.
    void riskAlertCardShowsItsWholeMessage()
    {
        const ViewTesting::ScopedDesktopFont font(16.0);
        QString path = QStringLiteral("/media/backup");
        // Six long folder names make a path that must wrap across many lines at 360 pixels and 16
        // pt.
        for (int i = 0; i < 6; ++i)
            path += QStringLiteral("/A very long folder name of the household papers %1").arg(i);
        const QString message = "Could not write " + path
                                + ". Move it aside on the backup drive. 3 file(s) were skipped."
                                  " View the report for details.";
        RiskAlertCard card(RiskAlert("Backup Failed", message, RiskAlert::Severity::high));
        card.show();
        // The card is sized to the height it asks for at 360 pixels, as a scrolling page would
        // size it.
        card.resize(360, card.heightForWidth(360));
        // Posted layout events are delivered first, so the label has its final size before it is
        // measured.
        QVERIFY(ViewTesting::postedEventsDelivered());
        card.grab().save(ViewTesting::shotPath("alert-whole-message"));
        auto *shown = card.findChild<ElidedLabel *>("alertMessage");
        QVERIFY(shown);
        // Lines break at spaces, which they leave out.
        const QRegularExpression space(QStringLiteral("\\s"));
        // Both texts lose all whitespace before comparing, because wrapped lines drop the spaces
        // they break at. Any difference then means a word was not drawn.
        QVERIFY2(shown->shownText().remove(space) == QString(message).remove(space), qPrintable(shown->shownText()));
        // The label must be at least as tall as its own height-for-width at its current width, so
        // its last line is not clipped.
        QVERIFY(shown->height() >= shown->heightForWidth(shown->width()));
    }

    void statusCardAndEmptyState()
    {
        StatusCard status("Files Copied", "1,204", "doc.fill", Theme::color(Theme::Color::blue));
        // The card keeps a minimum width of at least 160 pixels, even though it is grabbed at 200.
        QVERIFY(status.minimumWidth() >= 160);
        QCOMPARE(status.findChild<QLabel *>("statusCardValue")->text(), QStringLiteral("1,204"));
        grab(&status, "status-card", 200);

        const QString longMessage =
            "Choose a backup folder to browse its latest copy and the dated snapshots found beside it.";
        EmptyStateView empty("No Backup Folder", longMessage, "externaldrive.badge.timemachine");
        grab(&empty, "empty-state", 600);
        auto *message = empty.findChild<QLabel *>("emptyStateMessage");
        // The message is held to 300 pixels inside a 600-wide view. Its height above one and a
        // half font heights shows the long text broke onto more than one line.
        QVERIFY(message->width() <= 300);
        QVERIFY2(message->height() > message->fontMetrics().height() * 1.5, "a long message wraps");
        QCOMPARE(message->text(), longMessage);
    }

    void textTableReturnsItsKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("english");
        // Each entry pairs a reference returned by an `L10n` function with its English text. That
        // English text also names the data row.
        const QList<QPair<const QString &, const char *>> table = {
            {L10n::Dashboard::title(), "Dashboard"},
            {L10n::Dashboard::neverBackedUp(), "Never Backed Up"},
            {L10n::Dashboard::backingUp(), "Backing Up..."},
            {L10n::Dashboard::completed(), "Backup Completed"},
            {L10n::Dashboard::attentionNeeded(), "Attention Needed"},
            {L10n::Dashboard::overdue(), "Overdue"},
            {L10n::Dashboard::noDestination(), "No Destination"},
            {L10n::Dashboard::noFolders(), "No Folders Selected"},
            {L10n::Dashboard::ready(), "Ready to Back Up"},
            {L10n::Dashboard::nextBackup(), "Next Backup"},
            {L10n::Dashboard::manualOnly(), "Manual Only"},
            {L10n::Dashboard::latestBackup(), "Latest Backup"},
            {L10n::Dashboard::setupDestination(), "Setup Destination"},
            {L10n::Dashboard::selectItems(), "Select Items"},
            {L10n::Dashboard::runBackupNow(), "Run Backup Now"},
            {L10n::Preflight::title(), "Preflight Check"},
            {L10n::Preflight::analyzing(), "Analyzing selected folders..."},
            {L10n::Preflight::estimateTitle(), "Backup Estimate"},
            {L10n::Preflight::totalFiles(), "Estimated Files:"},
            {L10n::Preflight::totalSize(), "Estimated Size:"},
            {L10n::Preflight::destinationFree(), "Destination Free Space:"},
            {L10n::Preflight::warningTitle(), "Warnings"},
            {L10n::Preflight::errorTitle(), "Errors"},
            {L10n::Preflight::notEnoughSpace(), "Not enough free space on the destination drive."},
            {L10n::Preflight::confirmBackup(), "Confirm & Start"},
            {L10n::Preflight::cancel(), "Cancel"},
            {L10n::Preflight::resolveErrors(), "Please resolve errors before continuing."},
        };
        for (const auto &[text, english] : table)
            QTest::newRow(english) << text << QString::fromUtf8(english);
    }
    void textTableReturnsItsKeys()
    {
        QFETCH(QString, text);
        QFETCH(QString, english);
        QCOMPARE(text, english);
    }

    void textTableKeepsItsFirstReading()
    {
        // The address is taken so the test can check that the same stored string is returned
        // later.
        const QString *first = &L10n::Preflight::title();
        // Changing the default locale after the first read must neither move the string nor
        // translate it.
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(&L10n::Preflight::title(), first);
        QCOMPARE(L10n::Preflight::title(), QStringLiteral("Preflight Check"));
        // The default locale is set back to C so later tests are not affected. Zero bytes is
        // expected to read as "Zero KB".
        QLocale::setDefault(QLocale::c());
        QCOMPARE(L10n::Formatters::bytes(0), QStringLiteral("Zero KB"));
    }
};

QTEST_MAIN(tst_Cards)
#include "tst_Cards.moc"
