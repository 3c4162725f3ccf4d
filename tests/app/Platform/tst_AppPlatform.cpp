/*
 * Checks the platform layer the app draws on: symbols drawn from the icon theme, the dialog
 * providers (scripted and real), the recording opener, and the readers of settings that earlier
 * runs left behind. Most tests install a scoped replacement (ScopedScriptedDialogs,
 * ScopedRecordingOpener, ScopedInMemoryLegacySettings), call through the matching current()
 * accessor and read back what the replacement recorded. The last two tests write and read a real
 * QSettings file, which must resolve inside m_home's path.
 */
#include "Components/DialogProvider.h"
#include "Platform/IconThemeLookup.h"
#include "Platform/LegacySettings.h"
#include "Platform/Opener.h"
#include "Platform/SymbolIcons.h"
#include "TestHome.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

using namespace AppPlatform;

class tst_AppPlatform : public QObject
{
    Q_OBJECT

    TestHome m_home; // the settings file's place is fixed at its first use in the process

private slots:
    // Runs once before every test, so the theme is in place before any symbol is looked up.
    void initTestCase() { IconThemeLookup::ensureIconTheme(); }

    void everySymbolOfTheTableHasAThemeIcon()
    {
        QStringList missing;
        // Each symbol without a theme icon is listed with the theme name it maps to, as "symbol ->
        // name", so one failure names them all.
        for (const QString &symbol : Symbols::knownSymbols())
            if (!Symbols::hasThemeIcon(symbol))
                missing << symbol + " -> " + Symbols::themeIconName(symbol);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    }

    void symbolsAreTintedAndNeverBlank_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::newRow("mapped") << "folder.fill";
        QTest::newRow("unknown to the table") << "no.such.symbol";
    }
    void symbolsAreTintedAndNeverBlank()
    {
        QFETCH(QString, symbol);
        const QColor tint(255, 0, 0);
        const QImage img = Symbols::pixmap(symbol, 24, tint).toImage();
        QCOMPARE(img.size(), QSize(24, 24));
        // A pixel counts as painted when its alpha is above 128, which leaves out faint
        // anti-aliased edges. More than 10 painted pixels must exist even for a name the table
        // does not know, and each painted pixel must be near the red tint (red above 200, green
        // and blue below 60), so a symbol drawn in its own colours fails.
        int painted = 0;
        bool allTinted = true;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.alpha() > 128) {
                    ++painted;
                    allTinted = allTinted && c.red() > 200 && c.green() < 60 && c.blue() < 60;
                }
            }
        QVERIFY2(painted > 10, "the symbol left the square blank");
        QVERIFY(allTinted);
    }

    // Points of a 24-pixel symbol: painted (true) or left clear (false).
    void circledSymbolsDrawTheirCircle_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("painted");
        // In the 24-pixel square the centre is (12,12): (12,2) and (2,12) sit on a ring near the
        // edge, and (12,7) sits between the ring and the bar through the centre.
        QTest::newRow("minus: ring at the top") << "minus.circle" << QPoint(12, 2) << true;
        QTest::newRow("minus: ring at the side") << "minus.circle" << QPoint(2, 12) << true;
        QTest::newRow("minus: the bar") << "minus.circle" << QPoint(12, 12) << true;
        QTest::newRow("minus: inside the ring") << "minus.circle" << QPoint(12, 7) << false;
        QTest::newRow("filled minus: the disc") << "minus.circle.fill" << QPoint(12, 7) << true;
        QTest::newRow("filled minus: the disc's edge") << "minus.circle.fill" << QPoint(12, 2) << true;
        QTest::newRow("filled minus: the bar cut out") << "minus.circle.fill" << QPoint(12, 12) << false;
        // (1,1) is about 15.6 pixels from the centre, outside the disc, so even the filled symbol
        // leaves it clear.
        QTest::newRow("filled minus: the corner") << "minus.circle.fill" << QPoint(1, 1) << false;
        // "Not known" must not look like the diamond of a character that cannot be shown.
        QTest::newRow("question: ring at the top") << "questionmark.circle" << QPoint(12, 2) << true;
        QTest::newRow("question: ring at the side") << "questionmark.circle" << QPoint(2, 12) << true;
        // (18,5) is about 9.2 pixels from the centre, on the ring's diagonal, where a diamond
        // would leave the square clear.
        QTest::newRow("question: ring on the diagonal") << "questionmark.circle" << QPoint(18, 5) << true;
        QTest::newRow("question: clear beside the mark") << "questionmark.circle" << QPoint(6, 12) << false;
        QTest::newRow("question: clear below the mark") << "questionmark.circle" << QPoint(12, 19) << false;
        QTest::newRow("question: the dot") << "questionmark.circle" << QPoint(12, 17) << true;
    }
    void circledSymbolsDrawTheirCircle()
    {
        QFETCH(QString, symbol);
        QFETCH(QPoint, point);
        QFETCH(bool, painted);
        const QImage img = Symbols::pixmap(symbol, 24, Qt::black).toImage();
        // The same alpha threshold as above decides painted against clear for the single point.
        QCOMPARE(img.pixelColor(point).alpha() > 128, painted);
    }

    void symbolViewKeepsItsNameForTests()
    {
        SymbolView view(QStringLiteral("trash.fill"), 20, Qt::black);
        // The name is read back through the dynamic property symbolName, and the size hint is a
        // square of the size given.
        QCOMPARE(view.property("symbolName").toString(), QStringLiteral("trash.fill"));
        QCOMPARE(view.sizeHint(), QSize(20, 20));
    }

    void scriptedDialogsAnswerInOrderThenCancel()
    {
        ScopedScriptedDialogs dialogs;
        // One answer is queued: the first confirmation returns choice 1, and the second, finding
        // the queue empty, returns nullopt as a cancel does. Both requests are still recorded.
        dialogs->confirmationAnswers.append(1);
        ConfirmationRequest question;
        question.choices = {"Move to Trash", "Keep"};
        QCOMPARE(DialogProvider::current().runConfirmation(question, nullptr), std::optional<int>(1));
        QCOMPARE(DialogProvider::current().runConfirmation(question, nullptr), std::nullopt);
        QCOMPARE(dialogs->confirmationRequests.size(), 2);
        const QList<QUrl> two{QUrl::fromLocalFile("/a"), QUrl::fromLocalFile("/b")};
        // Open and save answers queue the same way: each panel gives its one answer, then an empty
        // list or nullopt once the queue is empty.
        dialogs->openAnswers.append(two);
        dialogs->saveAnswers.append(QUrl::fromLocalFile("/out.csv"));
        OpenPanelRequest req;
        req.prompt = "Add Folder";
        QCOMPARE(DialogProvider::current().runOpenPanel(req, nullptr), two);
        QVERIFY(DialogProvider::current().runOpenPanel(req, nullptr).isEmpty());
        QCOMPARE(DialogProvider::current().runSavePanel({}, nullptr),
                 std::optional<QUrl>(QUrl::fromLocalFile("/out.csv")));
        QCOMPARE(DialogProvider::current().runSavePanel({}, nullptr), std::nullopt);
        QCOMPARE(dialogs->openRequests.size(), 2);
        QCOMPARE(dialogs->openRequests.first().prompt, QStringLiteral("Add Folder"));
    }

    // Choosing one item: the first address answered, nothing for a cancel or an empty answer,
    // and the panel is never asked for several.
    void chooseOneTakesTheFirstRealAnswer_data()
    {
        QTest::addColumn<QList<QUrl>>("answer");
        QTest::addColumn<std::optional<QUrl>>("chosen");
        QTest::newRow("cancelled") << QList<QUrl>{} << std::optional<QUrl>();
        QTest::newRow("empty address") << QList<QUrl>{QUrl()} << std::optional<QUrl>();
        QTest::newRow("one") << QList<QUrl>{QUrl::fromLocalFile("/a")} << std::optional(QUrl::fromLocalFile("/a"));
        QTest::newRow("several") << QList<QUrl>{QUrl::fromLocalFile("/a"), QUrl::fromLocalFile("/b")}
                                 << std::optional(QUrl::fromLocalFile("/a"));
    }

    void chooseOneTakesTheFirstRealAnswer()
    {
        QFETCH(QList<QUrl>, answer);
        QFETCH(std::optional<QUrl>, chosen);
        ScopedScriptedDialogs dialogs;
        // chooseOne asks the panel once, turns off allowsMultipleSelection while keeping the rest
        // of the request (the prompt shows it), and returns the first address; an empty QUrl
        // counts as no choice.
        dialogs->openAnswers.append(answer);
        OpenPanelRequest request;
        request.allowsMultipleSelection = true;
        request.prompt = "Open";
        QCOMPARE(DialogProvider::current().chooseOne(request, nullptr), chosen);
        QCOMPARE(dialogs->openRequests.size(), 1);
        QVERIFY(!dialogs->openRequests.first().allowsMultipleSelection);
        QCOMPARE(dialogs->openRequests.first().prompt, QStringLiteral("Open"));
    }

    // The real confirmation: Return and Escape both keep to "Cancel"; only a click on a choice
    // chooses it.
    void confirmationCancelsUnlessAChoiceIsClicked_data()
    {
        QTest::addColumn<QString>("answer"); // a key, or the text of the button clicked
        QTest::addColumn<std::optional<int>>("expected");
        QTest::newRow("Return") << "Return" << std::optional<int>();
        QTest::newRow("Escape") << "Escape" << std::optional<int>();
        QTest::newRow("Cancel") << "Cancel" << std::optional<int>();
        QTest::newRow("first choice") << "Move App + Files to Trash" << std::optional<int>(0);
        QTest::newRow("second choice") << "Move App Only to Trash" << std::optional<int>(1);
    }
    void confirmationCancelsUnlessAChoiceIsClicked()
    {
        QFETCH(QString, answer);
        QFETCH(std::optional<int>, expected);
        ConfirmationRequest request;
        request.title = "Move to Trash?";
        request.message = "Nothing is permanently deleted.";
        request.choices = {"Move App + Files to Trash", "Move App Only to Trash"};
        QString shownTitle;
        // runConfirmation blocks in the modal box's own event loop, so this zero-delay timer,
        // queued before the call, runs inside that loop and acts on whichever box is then active.
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) { // nothing to answer: end whatever waits instead of hanging
                QApplication::closeAllWindows();
                return;
            }
            // The box's main text must be the request's title, checked once the call has returned.
            shownTitle = box->text();
            if (answer == "Return" || answer == "Escape") {
                QTest::keyClick(box, answer == "Return" ? Qt::Key_Return : Qt::Key_Escape);
                return;
            }
            for (QAbstractButton *button : box->buttons())
                if (button->text() == answer)
                    button->click();
        });
        FileDialogProvider real;
        // A clicked choice gives its index in request.choices: the first gives 0, the second 1.
        QCOMPARE(real.runConfirmation(request, nullptr), expected);
        QCOMPARE(shownTitle, request.title);
    }

    void scopedProvidersRestoreThePreviousOne()
    {
        DialogProvider *before = &DialogProvider::current();
        {
            ScopedScriptedDialogs dialogs;
            // The scripted provider is current only inside its scope; comparing addresses proves
            // it is the very provider installed, and afterwards that the earlier one is back.
            QVERIFY(&DialogProvider::current() == &dialogs.provider());
        }
        QVERIFY(&DialogProvider::current() == before);
    }

    void recordingOpenerRecordsInsteadOfOpening()
    {
        ScopedRecordingOpener opener;
        Opener::current().openFolder("/tmp/x");
        Opener::current().reveal("/tmp/x/file.txt");
        Opener::current().openUrl(QUrl("https://example.org"));
        // openFolder is recorded as a local-file URL in openedUrls, in call order with the URLs
        // given to openUrl; reveal goes to its own list of paths.
        QCOMPARE(opener->openedUrls, (QList<QUrl>{QUrl::fromLocalFile("/tmp/x"), QUrl("https://example.org")}));
        QCOMPARE(opener->revealedPaths, QStringList{"/tmp/x/file.txt"});
    }

    void legacySettingsReadBytesAndTextLists_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("isList");
        QTest::addColumn<QStringList>("list");
        // data() gives bytes for a stored QByteArray or QString and an empty array otherwise.
        // stringList() takes a QString as a list of one, a list of texts or an empty list, but not
        // a list holding a number; an absent key gives no list at all.
        QTest::newRow("bytes") << QVariant(QByteArray("{\"a\":1}")) << QByteArray("{\"a\":1}") << false
                               << QStringList();
        QTest::newRow("text: bytes, or a list of one")
            << QVariant(QString("{}")) << QByteArray("{}") << true << QStringList{"{}"};
        QTest::newRow("list of texts") << QVariant(QStringList{"Desktop", "Music"}) << QByteArray() << true
                                       << QStringList{"Desktop", "Music"};
        QTest::newRow("empty list") << QVariant(QVariantList{}) << QByteArray() << true << QStringList();
        QTest::newRow("list with a number")
            << QVariant(QVariantList{QString("a"), 3}) << QByteArray() << false << QStringList();
    }
    void legacySettingsReadBytesAndTextLists()
    {
        QFETCH(QVariant, stored);
        QFETCH(QByteArray, data);
        QFETCH(bool, isList);
        QFETCH(QStringList, list);
        ScopedInMemoryLegacySettings settings;
        settings->values.insert("k", stored);
        QCOMPARE(LegacySettings::current().data("k"), data);
        const auto l = LegacySettings::current().stringList("k");
        QCOMPARE(l.has_value(), isList);
        if (l)
            QCOMPARE(*l, list);
        QVERIFY(!LegacySettings::current().stringList("absent"));
    }

    void qsettingsListsReadBackAsLists()
    {
        // The file as an earlier run left it: lists of one and of none have no list form there.
        QVERIFY(TestFiles::write(m_home.path() + "/.config/Sorvane/Sorvane.conf",
                                 "[General]\none=Desktop\nnone=@Invalid()\ntwo=Desktop, Music\n"));
        // In the file a list of one is written as a plain value and an empty list as @Invalid();
        // the reader still gives a list of one and a list of none, and "Desktop, Music" becomes
        // two entries.
        QSettingsLegacySettings reader;
        QCOMPARE(reader.stringList("one"), std::optional<QStringList>(QStringList{"Desktop"}));
        QCOMPARE(reader.stringList("none"), std::optional<QStringList>(QStringList{}));
        QCOMPARE(reader.stringList("two"), std::optional<QStringList>(QStringList{"Desktop", "Music"}));
    }

    void qsettingsReaderRemovesOnlyTheGivenKey()
    {
        {
            // This QSettings goes out of scope before the reader opens, so its values have been
            // written to the file by then.
            QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Sorvane", "Sorvane");
            s.setValue("sv.selectedDestination", QByteArray("{}"));
            s.setValue("sv.lastReport", QByteArray("{}"));
        }
        QSettingsLegacySettings reader;
        QVERIFY(reader.contains("sv.selectedDestination"));
        // Removing one key leaves the other key of the same file in place.
        reader.remove("sv.selectedDestination");
        QVERIFY(!reader.contains("sv.selectedDestination"));
        QVERIFY(reader.contains("sv.lastReport"));
        // The file QSettings resolves for this organisation and application must lie under the
        // test's home, so the test writes nothing into the real user's settings.
        QVERIFY2(QFileInfo(QSettings(QSettings::NativeFormat, QSettings::UserScope, "Sorvane", "Sorvane").fileName())
                     .absoluteFilePath()
                     .startsWith(m_home.path()),
                 "the settings file must live in the test's home");
    }
};

QTEST_MAIN(tst_AppPlatform)
#include "tst_AppPlatform.moc"
