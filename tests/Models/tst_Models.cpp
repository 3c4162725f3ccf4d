/*
 * Checks the backup models against fixed cases: progress fractions and sizes, source and
 * destination names and icons, equality, recommended folders under a test home, status texts,
 * report times, the JSON encoding and decoding of sources, destinations, reports and the app
 * configuration, and the rules that turn a report's problem kinds into its outcome. Most tests
 * start from `sampleReport()` or fixed ids, and check JSON by passing it through written text with
 * `roundTripText`. The outcome tests share the table in `outcomeOfEachKindAlone`, so that
 * `theOutcomeTableHasEveryKind` can check it covers every problem kind.
 */
#include "Models/BackupOutcome.h"
#include "Models/Models.h"
#include "Platform/Json/JsonCoding.h"

#include "JsonMember.h"
#include "TestHome.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// Declared as metatypes so that QTest data columns and QFETCH can hold these types.
Q_DECLARE_METATYPE(BackupOutcome::Kind)
Q_DECLARE_METATYPE(QList<BackupProblem::Kind>)

namespace {

// Fixed ids, so encoded JSON can be compared with known text. `kJobId` also serves wherever a
// second, different id is needed.
const QUuid kId = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
const QUuid kJobId = QUuid::fromString(QStringLiteral("0B5D2B7C-7A1E-4E5B-9C33-1F6A8B2D4E10"));

// The two times lie 123.65 seconds apart (16:00:00.250 to 16:02:03.900). Their fractions of a
// second are there so the round trip can show what is dropped.
BackupReport sampleReport()
{
    return BackupReport(kJobId, QDateTime(QDate(2026, 12, 14), QTime(16, 0, 0, 250), Qt::UTC),
                        QDateTime(QDate(2026, 12, 14), QTime(16, 2, 3, 900), Qt::UTC),
                        {"/Users/me/Documents", "/Users/me/Old Stuff"}, "/Volumes/Backup",
                        "/Volumes/Backup/Sorvane/Mac/Latest/Personal Files", 42, 3, 5000000000LL,
                        {"Skip a.txt: Permission denied"}, "/Volumes/Backup/Sorvane/Mac/Latest/recovery-manifest.json");
}

// How a run with five files copied and one problem of each kind ended.
QList<QPair<BackupProblem::Kind, BackupOutcome::Kind>> outcomeOfEachKindAlone()
{
    using K = BackupProblem::Kind;
    using O = BackupOutcome::Kind;
    // Read by both `theOutcomeOfEveryKind_data` and `theOutcomeTableHasEveryKind`. Each kind
    // should appear once.
    return {
        {K::sourceUnread, O::completedWithWarnings},
        {K::leftOut, O::completedWithWarnings},
        {K::linkRemoved, O::completedWithWarnings},
        {K::otherWarning, O::completedWithWarnings},
        {K::housekeeping, O::completed},
        {K::cancelled, O::cancelled},
        {K::notWritten, O::failed},
        {K::driveFailed, O::failed},
        {K::notStored, O::failed},
        {K::manifestNotWritten, O::failed},
        {K::reportNotWritten, O::failed},
        {K::jsonReportNotWritten, O::failed},
        {K::summaryNotWritten, O::failed},
        {K::mountLeftAlone, O::failed},
    };
}

// JSON text with ' for " keeps the fixtures readable.
QByteArray q(const char *text)
{
    // Every apostrophe becomes a double quote, e.g. {'a':1} becomes {"a":1}, so a fixture cannot
    // hold a literal apostrophe.
    return QByteArray(text).replace('\'', '"');
}

QJsonObject roundTripText(const QJsonObject &object)
{
    // Through the written text, not just the in-memory object, as the files do.
    return QJsonDocument::fromJson(Platform::Json::encodePretty(QJsonDocument(object), false)).object();
}

}

class tst_Models : public QObject
{
    Q_OBJECT
private slots:
    // The rows show the rule: (copied + skipped) / estimate, capped at 1, and 0 whenever the
    // estimate is zero or negative. For example, (1 + 1) / 4 = 0.5, and (8 + 4) / 10 = 1.2 is
    // capped to 1.0.
    void fractionCompleted_data()
    {
        QTest::addColumn<qint64>("copied");
        QTest::addColumn<qint64>("skipped");
        QTest::addColumn<qint64>("estimate");
        QTest::addColumn<double>("fraction");
        QTest::newRow("fresh") << 0LL << 0LL << 0LL << 0.0;
        QTest::newRow("no estimate, counts") << 7LL << 2LL << 0LL << 0.0;
        QTest::newRow("negative estimate") << 7LL << 2LL << -5LL << 0.0;
        QTest::newRow("quarter") << 1LL << 0LL << 4LL << 0.25;
        QTest::newRow("skipped count too") << 1LL << 1LL << 4LL << 0.5;
        QTest::newRow("capped at one") << 8LL << 4LL << 10LL << 1.0;
    }
    // QCOMPARE on doubles compares fuzzily, so 0.25 and 0.5 need not come out bit-exact.
    void fractionCompleted()
    {
        QFETCH(qint64, copied);
        QFETCH(qint64, skipped);
        QFETCH(qint64, estimate);
        QFETCH(double, fraction);
        BackupProgress progress;
        progress.filesCopied = copied;
        progress.filesSkipped = skipped;
        progress.totalFilesEstimate = estimate;
        QCOMPARE(progress.fractionCompleted(), fraction);
    }

    // A default-constructed progress must start with every count at zero and no current file or
    // errors.
    void freshProgressIsEmpty()
    {
        const BackupProgress progress;
        QVERIFY(progress.currentFile.isEmpty() && progress.errors.isEmpty());
        QCOMPARE(progress.filesCopied + progress.filesSkipped + progress.totalFilesEstimate + progress.bytesCopied, 0);
        // Zero bytes reads as "Zero KB", not as "0 bytes".
        QCOMPARE(progress.copiedSizeFormatted(), QStringLiteral("Zero KB"));
    }

    void sourceNameAndIcon_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        // The name is the last path component, with any final slash dropped. The icon is chosen by
        // that name without regard to case ("DESKTOP", "pictures"), but only for exact names:
        // "Photos" and "My Documents" get the plain folder icon. The root keeps "/" as its name.
        QTest::newRow("Documents") << "/Users/me/Documents"
                                   << "Documents"
                                   << "doc.fill";
        QTest::newRow("DESKTOP, final slash") << "/Users/me/DESKTOP/"
                                              << "DESKTOP"
                                              << "menubar.rectangle";
        QTest::newRow("pictures") << "/Users/me/pictures"
                                  << "pictures"
                                  << "photo.fill";
        QTest::newRow("Photos") << "/Users/me/Photos"
                                << "Photos"
                                << "folder.fill";
        QTest::newRow("My Documents") << "/Users/me/My Documents"
                                      << "My Documents"
                                      << "folder.fill";
        QTest::newRow("root") << "/"
                              << "/"
                              << "folder.fill";
    }
    // A destination follows the same naming rule as a source, so both are checked with each row;
    // only the source has an icon.
    void sourceNameAndIcon()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, icon);
        const BackupSource source(kId, QUrl::fromLocalFile(path), true);
        QCOMPARE(source.displayName(), name);
        QCOMPARE(source.icon(), icon);
        const BackupDestination destination(kId, QUrl::fromLocalFile(path));
        QCOMPARE(destination.displayName(), name);
    }

    // The final slash is dropped from the path, except for the root, which would otherwise become
    // empty.
    void destinationPathDropsFinalSlash()
    {
        QCOMPARE(BackupDestination(kId, QUrl::fromLocalFile("/Volumes/My Drive/")).path(),
                 QStringLiteral("/Volumes/My Drive"));
        QCOMPARE(BackupDestination(kId, QUrl::fromLocalFile("/")).path(), QStringLiteral("/"));
    }

    // Equality takes in the enabled flag and the URL exactly as given.
    void equalityCoversTheComparedFields()
    {
        const QUrl docs = QUrl::fromLocalFile("/Users/me/Documents");
        const BackupSource source(kId, docs, true);
        BackupSource switched = source;
        switched.isEnabled = false;
        QVERIFY(source == BackupSource(kId, docs, true));
        QVERIFY(source != switched);
        // A trailing slash gives a different URL, so the two sources compare unequal even though
        // they name the same folder.
        QVERIFY(source != BackupSource(kId, QUrl::fromLocalFile("/Users/me/Documents/"), true));
        // Equal sources must hash alike, or they would be lost as keys in a hash container.
        QCOMPARE(qHash(source), qHash(BackupSource(kId, docs, true)));

        QVERIFY(BackupDestination(kId, docs) == BackupDestination(kId, docs));
        QVERIFY(BackupDestination(kId, docs) != BackupDestination(kJobId, docs));
    }

    // The expected URLs show that a recommended folder's relative path is resolved under the home
    // that `TestHome` provides.
    void recommendedFolderFollowsHome()
    {
        TestHome home;
        QVERIFY(TestFiles::makeDir(home.filePath("Documents")));
        QVERIFY(TestFiles::makeDir(home.filePath("Library/Mobile Documents")));
        QVERIFY(QFile::link(home.filePath("Documents"), home.filePath("Docs link")));
        QVERIFY(QFile::link(home.filePath("nowhere"), home.filePath("Dangling")));

        const RecommendedFolder docs("Documents", "Documents", "Your documents", "doc.fill", true);
        // An existing folder's URL ends in a slash, while the missing one at `missing` has none.
        // So the URL depends on what is on disk.
        QCOMPARE(docs.url(), QUrl::fromLocalFile(home.path() + "/Documents/"));
        QVERIFY(docs.exists());
        const RecommendedFolder nested("iCloud", "Library/Mobile Documents", "", "icloud", false);
        QCOMPARE(nested.url().toLocalFile(), home.path() + "/Library/Mobile Documents/");
        const RecommendedFolder missing("Music", "Music", "", "music.note", false);
        QCOMPARE(missing.url(), QUrl::fromLocalFile(home.path() + "/Music"));
        QVERIFY(!missing.exists());
        // A link to an existing folder counts as existing, while a dangling link does not.
        QVERIFY(RecommendedFolder("L", "Docs link", "", "", true).exists());
        QVERIFY(!RecommendedFolder("D", "Dangling", "", "", true).exists());

        // Each call to `asBackupSource` makes a fresh id, so two sources from one folder never
        // compare equal.
        const BackupSource a = docs.asBackupSource();
        const BackupSource b = docs.asBackupSource();
        QVERIFY(a.id != b.id);
        QVERIFY(a != b);
        QVERIFY(a.isEnabled);
        QCOMPARE(a.url, docs.url());
        // A recommended folder also gets a new id each time it is constructed, even with identical
        // arguments.
        QVERIFY(docs.id != RecommendedFolder("Documents", "Documents", "Your documents", "doc.fill", true).id);
    }

    // The raw texts are the exact stored strings, with capitals and three ASCII dots. The icon
    // column shows that idle and completed share an icon.
    void backupStatusTexts_data()
    {
        QTest::addColumn<BackupStatus>("status");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("icon");
        QTest::newRow("idle") << BackupStatus::idle << "Idle"
                              << "checkmark.circle.fill";
        QTest::newRow("backingUp") << BackupStatus::backingUp << "Backing Up..."
                                   << "arrow.clockwise.circle.fill";
        QTest::newRow("completed") << BackupStatus::completed << "Completed"
                                   << "checkmark.circle.fill";
        QTest::newRow("failed") << BackupStatus::failed << "Failed"
                                << "exclamationmark.circle.fill";
        QTest::newRow("warning") << BackupStatus::warning << "Action Required"
                                 << "exclamationmark.triangle.fill";
    }
    void backupStatusTexts()
    {
        QFETCH(BackupStatus, status);
        QFETCH(QString, raw);
        QFETCH(QString, icon);
        QCOMPARE(rawValue(status), raw);
        // The `::` prefix reaches the free function `icon`, which the QFETCH local named `icon`
        // would otherwise hide.
        QCOMPARE(::icon(status), icon);
        QCOMPARE(backupStatusFromRawValue(raw), std::optional<BackupStatus>(status));
        // The status must also survive being turned into a JSON value and back.
        QCOMPARE(backupStatusFromJson(toJson(status)), std::optional<BackupStatus>(status));
    }

    void backupStatusRefusesOtherTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("lower case") << "idle";
        // The single ellipsis character stands where the raw text has three dots, so the two
        // strings do not match.
        QTest::newRow("ellipsis character") << QString::fromUtf8("Backing Up\u2026");
        QTest::newRow("case name") << "warning";
        // An empty text must give none rather than a default status.
        QTest::newRow("empty") << "";
    }
    void backupStatusRefusesOtherTexts()
    {
        QFETCH(QString, text);
        QVERIFY(!backupStatusFromRawValue(text));
        QVERIFY(!backupStatusFromJson(QJsonValue(text)));
    }

    void severityIsOrdered()
    {
        // Severities must compare in rising order, so that alerts can be sorted by them.
        QVERIFY(RiskAlert::Severity::low < RiskAlert::Severity::medium);
        QVERIFY(RiskAlert::Severity::medium < RiskAlert::Severity::high);
        // Every alert gets its own id, even when title, message and severity match.
        const RiskAlert a("Title", "Message", RiskAlert::Severity::high);
        QVERIFY(a.id != RiskAlert("Title", "Message", RiskAlert::Severity::high).id);
    }

    void durationAndSize()
    {
        const BackupReport report = sampleReport();
        // 16:02:03.900 − 16:00:00.250 = 123.65 seconds. The 5,000,000,000 bytes read as "5 GB",
        // which shows that decimal units are used.
        QCOMPARE(report.durationSeconds(), 123.65);
        QCOMPARE(report.copiedSizeFormatted(), QStringLiteral("5 GB"));
        BackupReport backwards = report;
        std::swap(backwards.startedAt, backwards.completedAt);
        // With the times swapped, the duration comes out negative; nothing clamps it to zero.
        QCOMPARE(backwards.durationSeconds(), -123.65);
    }

    void snapshotLabel()
    {
        // The label is made in local time, so TZ is set to UTC to make the expected 12-hour text
        // with AM/PM fixed.
        qputenv("TZ", "UTC");
        const BackupSnapshot snapshot(QDateTime(QDate(2026, 12, 14), QTime(16, 53, 5), Qt::UTC),
                                      QUrl::fromLocalFile("/b/2026-12-14"));
        QCOMPARE(snapshot.label(), QStringLiteral("Dec 14, 2026 at 4:53 PM"));
    }

    void sourceAndDestinationRoundTrip()
    {
        const BackupSource source(kId, QUrl::fromLocalFile("/Users/me/My Files/"), false);
        const QJsonObject sourceJson = roundTripText(source.toJson());
        // The id is written in upper case, with dashes and no braces.
        QCOMPARE(sourceJson.value("id").toString(), QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
        // The space is percent-encoded and the trailing slash is kept.
        QCOMPARE(sourceJson.value("url").toString(), QStringLiteral("file:///Users/me/My%20Files/"));
        // QJsonObject keys come back sorted, so this checks that exactly these three members are
        // written, in whatever order.
        QCOMPARE(sourceJson.keys(), (QStringList{"id", "isEnabled", "url"}));
        QCOMPARE(BackupSource::fromJson(sourceJson), std::optional<BackupSource>(source));

        const BackupDestination destination(kJobId, QUrl::fromLocalFile("/Volumes/Backup"));
        QCOMPARE(BackupDestination::fromJson(roundTripText(destination.toJson())),
                 std::optional<BackupDestination>(destination));
    }

    void reportRoundTripLosesOnlyFractions()
    {
        const BackupReport report = sampleReport();
        const QJsonObject json = roundTripText(report.toJson());
        // The written report must hold exactly 13 members.
        QCOMPARE(json.size(), 13);
        const auto back = BackupReport::fromJson(json);
        QVERIFY(back);
        QCOMPARE(back->id, report.id);
        QCOMPARE(back->jobId, report.jobId);
        // Fractions of a second are cut off rather than rounded: .250 and .900 both go.
        QCOMPARE(back->startedAt, QDateTime(QDate(2026, 12, 14), QTime(16, 0, 0), Qt::UTC));
        QCOMPARE(back->completedAt, QDateTime(QDate(2026, 12, 14), QTime(16, 2, 3), Qt::UTC));
        // With the fractions gone, the 123.65 seconds become 123.0.
        QCOMPARE(back->durationSeconds(), 123.0);
        QCOMPARE(back->sourcePaths, report.sourcePaths);
        QCOMPARE(back->destinationPath, report.destinationPath);
        QCOMPARE(back->personalFilesPath, report.personalFilesPath);
        QCOMPARE(back->filesCopied, 42);
        QCOMPARE(back->filesSkipped, 3);
        QCOMPARE(back->bytesCopied, 5000000000LL);
        QCOMPARE(back->errors, report.errors);
        QCOMPARE(back->manifestPath, report.manifestPath);
    }

    // What each problem was about, why the run failed and the drive it wrote onto come back from
    // the report's JSON; a report of an older run that kept none of them still decodes, and is
    // read by its words.
    void reportKeepsWhatItsProblemsWereAbout_data()
    {
        using K = BackupProblem::Kind;
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QJsonValue>("kinds"); // the errorKinds member as stored; undefined: left out
        QTest::addColumn<QList<K>>("read");
        QTest::addColumn<BackupOutcome::Kind>("outcome");
        // Without stored kinds, the words of these two texts read as sourceUnread and
        // manifestNotWritten.
        const QStringList full{"Skip a.bin: No space left on device", "Manifest write failed: full"};
        // The stored kinds are one letter per problem, in the order of `errors`: here driveFailed,
        // then manifestNotWritten.
        QTest::newRow("kept") << full << QJsonValue("dm") << QList<K>{K::driveFailed, K::manifestNotWritten}
                              << BackupOutcome::Kind::failed;
        // Without `errorKinds`, the kinds are read from the texts. One file was copied, so the run
        // reads as cancelled.
        QTest::newRow("an older report") << QStringList{"Skip a.bin: denied",
                                                        "Backup cancelled: not every file was copied."}
                                         << QJsonValue(QJsonValue::Undefined) << QList<K>{K::sourceUnread, K::cancelled}
                                         << BackupOutcome::Kind::cancelled;
        // A letter that matches no kind stops the whole text from being used, even its valid 'd'.
        // Both kinds are then read from the words.
        QTest::newRow("letters no kind has")
            << full << QJsonValue("d?") << QList<K>{K::sourceUnread, K::manifestNotWritten}
            << BackupOutcome::Kind::failed;
        // The single 's' covers only the first problem. The second still comes out as
        // housekeeping, as its words say, and the run counts as completed with warnings.
        QTest::newRow("fewer kinds than problems")
            << QStringList{"Skip a.bin: denied", "Removed 1 leftover temporary file of an interrupted copy from /p"}
            << QJsonValue("s") << QList<K>{K::sourceUnread, K::housekeeping}
            << BackupOutcome::Kind::completedWithWarnings;
        // A number in place of the text is treated like a missing member, so the words decide.
        QTest::newRow("not a text") << full << QJsonValue(7) << QList<K>{K::sourceUnread, K::manifestNotWritten}
                                    << BackupOutcome::Kind::failed;
    }

    void reportKeepsWhatItsProblemsWereAbout()
    {
        QFETCH(QStringList, errors);
        QFETCH(QJsonValue, kinds);
        QFETCH(QList<BackupProblem::Kind>, read);
        QFETCH(BackupOutcome::Kind, outcome);
        BackupReport report = sampleReport();
        report.errors = errors;
        report.failureReason = "The backup drive is full.";
        // The drive's values are arbitrary; what matters is that each one comes back unchanged.
        report.destinationDrive = DestinationDrive{kJobId, 0x803, 0xaad8db6129dec853ULL};
        QJsonObject json = report.toJson();
        // An undefined value stands for a member left out, as older reports have it; any other
        // value replaces what `toJson` wrote.
        if (kinds.isUndefined())
            json.remove("errorKinds");
        else
            json.insert("errorKinds", kinds);
        // The JSON goes through written text, so the kinds are checked as read back from a file.
        const auto back = BackupReport::fromJson(roundTripText(json));
        QVERIFY(back);
        // `kindsOf` gives the kinds as the decoded report holds them, whether they came from
        // letters or from words.
        QCOMPARE(BackupOutcome::kindsOf(*back), read);
        QCOMPARE(BackupOutcome::of(*back), outcome);
        QCOMPARE(back->failureReason, report.failureReason);
        QVERIFY(back->destinationDrive);
        QCOMPARE(back->destinationDrive->destinationId, kJobId);
        QCOMPARE(back->destinationDrive->device, quint64(0x803));
        QCOMPARE(back->destinationDrive->fileSystemId, 0xaad8db6129dec853ULL);

        // A drive record that does not read whole is none; the report itself still decodes.
        json.insert("destinationDrive",
                    QJsonObject{{"destinationId", "not a uuid"}, {"device", "803"}, {"fileSystemId", "1"}});
        // The device is given as text and the id is not a UUID, so the drive record must come back
        // as none.
        const auto withoutDrive = BackupReport::fromJson(json);
        // The report still decodes even though the drive record is dropped.
        QVERIFY(withoutDrive && !withoutDrive->destinationDrive);
    }

    // How a run ended, from the kinds of its problems and how many files it copied: one row for
    // every kind alone, then the mixtures that decide between two rules. Every write the
    // destination's side did not take or keep fails the run; what the sources could not give
    // is a warning, unless nothing at all was copied.
    void theOutcomeOfEveryKind_data()
    {
        using K = BackupProblem::Kind;
        using O = BackupOutcome::Kind;
        // Each row sets the problem kinds, the count of files copied, and the outcome expected.
        QTest::addColumn<QList<K>>("kinds");
        QTest::addColumn<qint64>("filesCopied");
        QTest::addColumn<O>("outcome");
        // Each kind alone gets a row named by its letter, run with five files copied, so the copy
        // count never decides these rows.
        for (const auto &[kind, outcome] : outcomeOfEachKindAlone())
            QTest::addRow("%c alone", BackupProblem::letter(kind).toLatin1()) << QList<K>{kind} << qint64(5) << outcome;
        QTest::newRow("no problem") << QList<K>{} << qint64(5) << O::completed;
        QTest::newRow("nothing to copy") << QList<K>{} << qint64(0) << O::completed;
        // A run that could read nothing of its sources and copied nothing fails. Compare `leftOut`
        // on the next row, which stays a warning at zero copied.
        QTest::newRow("nothing read of the sources") << QList<K>{K::sourceUnread} << qint64(0) << O::failed;
        QTest::newRow("nothing but a pipe") << QList<K>{K::leftOut} << qint64(0) << O::completedWithWarnings;
        // Housekeeping is not a problem for the outcome, even when nothing was copied.
        QTest::newRow("only housekeeping, nothing copied") << QList<K>{K::housekeeping} << qint64(0) << O::completed;
        // Cancelling wins over the failure of reading nothing: the run reads as cancelled.
        QTest::newRow("stopped, nothing read") << QList<K>{K::sourceUnread, K::cancelled} << qint64(0) << O::cancelled;
        // A refused write on the destination side wins over a cancel, so the run fails.
        QTest::newRow("stopped after a refused write")
            << QList<K>{K::notWritten, K::cancelled} << qint64(3) << O::failed;
        QTest::newRow("stopped, and not stored") << QList<K>{K::cancelled, K::notStored} << qint64(3) << O::failed;
        // Warnings do not soften a destination-side failure.
        QTest::newRow("warnings and a refused write")
            << QList<K>{K::sourceUnread, K::linkRemoved, K::notWritten} << qint64(9) << O::failed;
    }

    void theOutcomeOfEveryKind()
    {
        QFETCH(QList<BackupProblem::Kind>, kinds);
        QFETCH(qint64, filesCopied);
        QFETCH(BackupOutcome::Kind, outcome);
        BackupReport report = sampleReport();
        report.filesCopied = filesCopied;
        // The sample report's own error text is cleared, so it cannot add a kind of its own.
        report.errors.clear();
        for (const BackupProblem::Kind kind : kinds)
            report.addProblem(kind, QStringLiteral("problem"));
        QCOMPARE(BackupOutcome::of(report), outcome);
        // The optional-taking overload must agree with the one for a plain report.
        QCOMPARE(BackupOutcome::of(std::optional<BackupReport>(report)), outcome);
        // Only the two completed outcomes count as a backup; cancelled and failed runs do not.
        const bool backedUp = outcome == BackupOutcome::Kind::completed
                              || outcome == BackupOutcome::Kind::completedWithWarnings;
        QCOMPARE(BackupOutcome::countsAsBackup(outcome), backedUp);
        // A failed run always says why.
        if (outcome == BackupOutcome::Kind::failed)
            QVERIFY(!BackupOutcome::failureReason(report).isEmpty());
    }

    // The table above holds a row for every kind there is: a kind added later must take its
    // place in it.
    void theOutcomeTableHasEveryKind()
    {
        QList<BackupProblem::Kind> inTable;
        for (const auto &row : outcomeOfEachKindAlone())
            inTable << row.first;
        // Each kind in `kAllKinds` needs a row and a letter that `fromLetter` maps back to the
        // same kind.
        for (const BackupProblem::Kind kind : BackupProblem::kAllKinds) {
            QVERIFY2(inTable.contains(kind),
                     qPrintable(QStringLiteral("no row for kind '%1'").arg(BackupProblem::letter(kind))));
            QCOMPARE(BackupProblem::fromLetter(BackupProblem::letter(kind)), std::optional(kind));
        }
        // Every kind is contained in the table, so a row given twice would show here as a size
        // above the kind count.
        QCOMPARE(qsizetype(BackupProblem::kKindCount), inTable.size());
    }

    // Each row spoils one member of a valid report; the whole report must then fail.
    void reportDecodeFailures_data()
    {
        QTest::addColumn<QString>("key");
        // An existing comment already says that undefined removes the member.
        QTest::addColumn<QJsonValue>("value"); // undefined: remove the member
        QTest::newRow("manifestPath missing") << "manifestPath" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("errors missing") << "errors" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("jobId null") << "jobId" << QJsonValue();
        QTest::newRow("id not a uuid") << "id" << QJsonValue("report-1");
        // Stored dates are whole seconds with a Z zone; fractions, a missing zone and a number are
        // all refused.
        QTest::newRow("date with fractions") << "startedAt" << QJsonValue("2026-12-14T16:00:00.250Z");
        QTest::newRow("date without zone") << "completedAt" << QJsonValue("2026-12-14T16:02:03");
        QTest::newRow("date as number") << "completedAt" << QJsonValue(1765728123);
        // Counts must be JSON numbers with no fraction; text such as "42" is refused.
        QTest::newRow("count as text") << "filesCopied" << QJsonValue("42");
        QTest::newRow("count with fraction") << "bytesCopied" << QJsonValue(1.5);
        // A path list fails as a whole if any element is not text.
        QTest::newRow("path list holds a number") << "sourcePaths" << QJsonValue(QJsonArray{"/a", 2});
        QTest::newRow("path as list") << "destinationPath" << QJsonValue(QJsonArray{"/a"});
    }
    void reportDecodeFailures()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        // The valid sample report, with one member replaced or removed as the row says.
        const QJsonObject json = withMember(sampleReport().toJson(), key, value);
        QString error;
        QVERIFY(!BackupReport::fromJson(json, &error));
        // The error text must name the member that failed, so a broken file can be traced.
        QVERIFY2(error.contains(key), qPrintable(error));
    }

    void unknownMembersAreIgnored()
    {
        QJsonObject json = sampleReport().toJson();
        // Extra members, such as a schema version or a bookmark, must not stop decoding.
        json.insert("schemaVersion", 7);
        QVERIFY(BackupReport::fromJson(json));
        QJsonObject source = BackupSource(kId, QUrl::fromLocalFile("/x"), true).toJson();
        source.insert("bookmark", "abc");
        QVERIFY(BackupSource::fromJson(source));
    }

    void sourceDecodeFailures_data()
    {
        QTest::addColumn<QByteArray>("json");
        // "%zz" is not a valid percent escape, so the URL cannot be parsed.
        QTest::newRow("url unparseable") << q(
            "{'id':'6F9619FF-8B86-D011-B42D-00C04FC964FF','url':'file:///a/%zz','isEnabled':true}");
        QTest::newRow("url empty") << q("{'id':'6F9619FF-8B86-D011-B42D-00C04FC964FF','url':'','isEnabled':true}");
        // `isEnabled` must be present and be a JSON boolean; 1 is refused.
        QTest::newRow("enabled as number")
            << q("{'id':'6F9619FF-8B86-D011-B42D-00C04FC964FF','url':'file:///a','isEnabled':1}");
        QTest::newRow("enabled missing") << q("{'id':'6F9619FF-8B86-D011-B42D-00C04FC964FF','url':'file:///a'}");
        QTest::newRow("not an object") << q("['file:///a']");
    }
    void sourceDecodeFailures()
    {
        QFETCH(QByteArray, json);
        const QJsonDocument doc = QJsonDocument::fromJson(json);
        // The array is wrapped in a QJsonValue, so `fromJson` sees a value that is not an object.
        const QJsonValue value = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
        QVERIFY(!BackupSource::fromJson(value));
    }

    void lowerCaseIdsAreRead()
    {
        // Lower-case ids are read, and a destination needs only `id` and `url`.
        const QJsonObject json{{"id", "6f9619ff-8b86-d011-b42d-00c04fc964ff"}, {"url", "file:///Volumes/B"}};
        const auto destination = BackupDestination::fromJson(json);
        QVERIFY(destination);
        QCOMPARE(destination->id, kId);
    }

    void emptyConfigurationWritesOnlyTheLists()
    {
        const QJsonObject json = AppConfiguration().toJson();
        // The optional members are left out entirely rather than written as null, while both lists
        // are always written, even when empty.
        QCOMPARE(json, (QJsonObject{{"customSources", QJsonArray()}, {"enabledRecommendedFolders", QJsonArray()}}));
        const auto back = AppConfiguration::fromJson(json);
        QVERIFY(back);
        QVERIFY(!back->selectedDestination && !back->lastReport && !back->lastBackupTime);
        QVERIFY(back->customSources.isEmpty() && back->enabledRecommendedFolders.isEmpty());
    }

    void fullConfigurationRoundTrips()
    {
        // The arguments are: destination, custom sources, enabled recommended folder names, last
        // report, and last backup time, which carries a fraction.
        const AppConfiguration config(BackupDestination(kId, QUrl::fromLocalFile("/Volumes/Backup")),
                                      {BackupSource(kJobId, QUrl::fromLocalFile("/Users/me/Projects"), true),
                                       BackupSource(kId, QUrl::fromLocalFile("/Users/me/Old"), false)},
                                      {"Documents", "Desktop"}, sampleReport(),
                                      QDateTime(QDate(2026, 12, 14), QTime(16, 2, 3, 900), Qt::UTC));
        const auto back = AppConfiguration::fromJson(roundTripText(config.toJson()));
        QVERIFY(back);
        QCOMPARE(back->selectedDestination, config.selectedDestination);
        QCOMPARE(back->customSources, config.customSources);
        QCOMPARE(back->enabledRecommendedFolders, config.enabledRecommendedFolders);
        QVERIFY(back->lastReport);
        // The nested report is compared by id only; its own round trip is tested above.
        QCOMPARE(back->lastReport->id, config.lastReport->id);
        // The last backup time loses its fraction of a second, as report dates do.
        QCOMPARE(back->lastBackupTime,
                 std::optional<QDateTime>(QDateTime(QDate(2026, 12, 14), QTime(16, 2, 3), Qt::UTC)));
    }

    void configurationOptionalsAndRequiredLists_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<bool>("hasDestination");
        QTest::addColumn<bool>("hasTime");
        // Every row that should decode carries both required lists, with "Documents" enabled.
        const QByteArray lists = q("'customSources':[],'enabledRecommendedFolders':['Documents']");
        const QByteArray dest =
            q("'selectedDestination':{'id':'6F9619FF-8B86-D011-B42D-00C04FC964FF','url':'file:\\/\\/\\/Volumes\\/B'}");
        QTest::newRow("lists only") << "{" + lists + "}" << true << false << false;
        QTest::newRow("destination") << "{" + lists + "," + dest + "}" << true << true << false;
        // An explicit null for an optional member reads the same as leaving it out.
        QTest::newRow("nulls are none")
            << "{" + lists + q(",'selectedDestination':null,'lastReport':null,'lastBackupTime':null}") << true << false
            << false;
        QTest::newRow("other members ignored")
            << "{" + lists + "," + dest + q(",'theme':'dark'}") << true << true << false;
        QTest::newRow("time beside a null destination")
            << "{" + lists + q(",'selectedDestination':null,'lastBackupTime':'2026-12-14T16:02:03Z'}") << true << false
            << true;
        QTest::newRow("time beside a destination, no report")
            << "{" + lists + "," + dest + q(",'lastBackupTime':'2026-12-14T16:02:03Z'}") << true << true << true;
        // Either list missing fails the whole configuration.
        QTest::newRow("customSources missing")
            << "{" + dest + q(",'enabledRecommendedFolders':[]}") << false << false << false;
        QTest::newRow("enabled names missing") << "{" + dest + q(",'customSources':[]}") << false << false << false;
        // The id 'x' is not a UUID, so one bad source fails the whole configuration instead of
        // being skipped.
        QTest::newRow("bad source inside")
            << "{" + q("'customSources':[{'id':'x','url':'file:///a','isEnabled':true}],'enabledRecommendedFolders':[]")
                   + "}"
            << false << false << false;
        QTest::newRow("time with fractions")
            << "{" + lists + q(",'lastBackupTime':'2026-12-14T16:02:03.5Z'}") << false << false << false;
        QTest::newRow("time without zone")
            << "{" + lists + q(",'lastBackupTime':'2026-12-14T16:02:03'}") << false << false << false;
        // A destination without a URL fails the configuration. The report's drive record above is
        // treated differently: a broken one becomes none.
        QTest::newRow("broken destination")
            << "{" + lists + q(",'selectedDestination':{'id':'6F9619FF-8B86-D011-B42D-00C04FC964FF'}}") << false
            << false << false;
    }
    void configurationOptionalsAndRequiredLists()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QFETCH(bool, hasDestination);
        QFETCH(bool, hasTime);
        const QJsonDocument doc = QJsonDocument::fromJson(json);
        QVERIFY(doc.isObject());
        QString error;
        const auto config = AppConfiguration::fromJson(doc.object(), &error);
        QCOMPARE(config.has_value(), decodes);
        if (!config) {
            // A failed decode must also set the error text.
            QVERIFY(!error.isEmpty());
            return;
        }
        // A member that is missing or null gives none for itself alone; the rest is still taken.
        QCOMPARE(config->selectedDestination.has_value(), hasDestination);
        QCOMPARE(config->lastBackupTime.has_value(), hasTime);
        // None of these rows carries a report, so `lastReport` must always be none.
        QVERIFY(!config->lastReport);
        QCOMPARE(config->enabledRecommendedFolders, QStringList{"Documents"});
    }
};

// Runs the tests with a console application, so no display is needed.
QTEST_GUILESS_MAIN(tst_Models)
#include "tst_Models.moc"
