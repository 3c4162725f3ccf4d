#include "CliRunner.h"
#include "Models/ActivityEntry.h"
#include "Platform/Text/PathText.h"
#include "Services/ActivityStore.h"
#include "Services/BackupConfigStore.h"
#include "Services/StoreLock.h"
#include "ShortBoundsTool.h"
#include "TestHome.h"

#include <QDir>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <random>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every lock's bound in the programs of the trial; the holders are stopped for longer.
constexpr int kBoundMs = 600;
constexpr qint64 kLongestStopMs = 3 * kBoundMs;
// How long new programs are started; the trial then lets every one of them end.
constexpr qint64 kTrialMs = 9000;
constexpr int kToolsAtOnce = 3;
// Writer children and their changes each, kept below the log's cap with the tools' entries.
constexpr int kWriterRounds = 20;
constexpr int kWritersAtOnce = 2;
constexpr int kMostWriters = 10;
constexpr int kMostTools = 140;

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A writer child: writes the stores as the window's writer does, through the same calls, each
// change made to the file as it was last saved (its stamp as the basis), and says of each
// whether it was told as made: "@config <name> 1" / "@log <name> 0".
int runWriter(const QString &tag)
{
    StoreLock::shortenBoundsForTesting(kBoundMs);
    BackupConfigStore &store = BackupConfigStore::shared();
    BackupConfigStore::Settings basis = store.loadSettings();
    const auto say = [](const QString &line) {
        const QByteArray bytes = (line + u'\n').toUtf8();
        return ::write(STDOUT_FILENO, bytes.constData(), size_t(bytes.size())) == bytes.size();
    };
    for (int i = 0; i < kWriterRounds; ++i) {
        const QString name = QStringLiteral("%1-%2").arg(tag).arg(i);
        BackupConfigStore::Settings saved;
        const bool changed = store.updateFrom(
            [&name](AppConfiguration &configuration) {
                configuration.customSources.append(
                    BackupSource(QUuid::createUuid(), QUrl::fromLocalFile("/writer/" + name), true));
                return true;
            },
            &basis, &saved);
        basis = saved.stamp ? saved : store.loadSettings();
        say(QStringLiteral("@config %1 %2").arg(name).arg(changed ? 1 : 0));
        const bool logged =
            ActivityStore::shared().append(ActivityEntry(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                                         ActivityEntry::Kind::backup, "writer " + name, {}, 0, 0));
        say(QStringLiteral("@log %1 %2").arg(name).arg(logged ? 1 : 0));
    }
    return 0;
}

// One program of the trial, its output kept in a file.
struct Run
{
    enum class Kind { addSource, clean, organise, writer };
    Kind kind;
    QString name; // what its change or entry is told by
    pid_t pid = -1;
    QString outputPath;
    int exitCode = -1;
    QByteArray output;
    qint64 continueAt = -1; // while stopped
};

pid_t spawn(const QString &program, const QStringList &arguments, const QString &outputPath)
{
    const int out = ::open(QFile::encodeName(outputPath).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int none = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t child = out >= 0 && none >= 0 ? Forked::startProgram(program, arguments, none, out, true) : -1;
    if (out >= 0)
        ::close(out);
    if (none >= 0)
        ::close(none);
    return child;
}

}

// Several programs change the stores at once — the tool's configuration and log-writing commands
// and a writer of the stores as the window's — while holders are stopped and continued at
// random for longer than every lock's bound: what each program told as made is in the files,
// what it told as not made is not, and both files read whole.
class tst_StoresUnderLoad : public QObject
{
    Q_OBJECT

private slots:
    void toldIsKeptUnderStopsAndContinues();

private:
    Run start(Run::Kind kind, int number);
    // Which of `running` hold a store's lock now, as far as the lock files tell.
    QList<qsizetype> holdersOf(const QList<Run> &running) const;
    void check(const QList<Run> &runs);

    TestHome m_home;
    QTemporaryDir m_outputs;
};

Run tst_StoresUnderLoad::start(Run::Kind kind, int number)
{
    Run run;
    run.kind = kind;
    run.name = QStringLiteral("%1").arg(number);
    run.outputPath = m_outputs.filePath(QStringLiteral("run-%1.txt").arg(number));
    const QString home = m_home.path();
    switch (kind) {
    case Run::Kind::addSource: {
        run.name = "src-" + run.name;
        TestFiles::makeDir(home + "/sources/" + run.name);
        QStringList arguments{"config", "--add-source", home + "/sources/" + run.name};
        // Noise that changes the same member over and over: only the added folders are told apart.
        if (number % 3 == 1)
            arguments << (number % 2 ? "--enable" : "--disable") << "Music";
        run.pid = spawn(QCoreApplication::applicationFilePath(), ShortBoundsTool::arguments(arguments), run.outputPath);
        break;
    }
    case Run::Kind::clean:
        TestFiles::write(home + QStringLiteral("/Library/Caches/app-%1/cache.db").arg(number), QByteArray(300, 'c'));
        run.pid = spawn(QCoreApplication::applicationFilePath(), ShortBoundsTool::arguments({"clean", "--yes"}),
                        run.outputPath);
        break;
    case Run::Kind::organise: {
        run.name = "inbox-" + run.name;
        const QString inbox = home + "/inboxes/" + run.name;
        TestFiles::write(inbox + "/photo.jpg", QByteArray(100, 'p'));
        TestFiles::write(inbox + "/paper.pdf", QByteArray(100, 'd'));
        run.pid = spawn(QCoreApplication::applicationFilePath(),
                        ShortBoundsTool::arguments({"organise", "--yes", inbox}), run.outputPath);
        break;
    }
    case Run::Kind::writer:
        run.name = "w" + run.name;
        run.pid = spawn(QCoreApplication::applicationFilePath(), {"--writer", run.name}, run.outputPath);
        break;
    }
    return run;
}

QList<qsizetype> tst_StoresUnderLoad::holdersOf(const QList<Run> &running) const
{
    QList<qsizetype> holders;
    for (const QString &store : {QStringLiteral("config.json"), QStringLiteral("activity.json")}) {
        QFile lock(m_home.sorvaneDataFolder() + u'/' + store + QStringLiteral(".lock"));
        if (!lock.open(QIODevice::ReadOnly))
            continue;
        const pid_t pid = pid_t(lock.readLine(32).trimmed().toLongLong());
        for (qsizetype i = 0; i < running.size(); ++i) {
            if (running.at(i).pid == pid && running.at(i).continueAt < 0)
                holders.append(i);
        }
    }
    return holders;
}

void tst_StoresUnderLoad::toldIsKeptUnderStopsAndContinues()
{
    QVERIFY(m_home.isValid());
    QVERIFY(m_outputs.isValid());
    QVERIFY(TestFiles::makeDir(m_home.sorvaneDataFolder()));
    const unsigned seed = std::random_device{}();
    qInfo("seed %u", seed);
    std::mt19937 random(seed);

    QList<Run> running;
    QList<Run> ended;
    const auto letAllGo = qScopeGuard([&] {
        for (const Run &run : std::as_const(running)) {
            ::kill(run.pid, SIGCONT);
            ::kill(run.pid, SIGKILL);
            ::waitpid(run.pid, nullptr, 0);
        }
    });
    int started = 0;
    int writers = 0;
    int longStops = 0;
    int holdStops = 0;
    int anyStops = 0;
    const qint64 until = nowMs() + kTrialMs;
    qint64 nextStop = nowMs();
    const auto isWriter = [](const Run &run) { return run.kind == Run::Kind::writer; };
    while (!running.isEmpty() || nowMs() < until) {
        const qint64 now = nowMs();
        // Programs that ended are read; stopped ones are continued when their time comes.
        for (qsizetype i = running.size() - 1; i >= 0; --i) {
            Run &run = running[i];
            if (run.continueAt >= 0 && (now >= run.continueAt || now >= until + kLongestStopMs)) {
                ::kill(run.pid, SIGCONT);
                run.continueAt = -1;
            }
            int status = 0;
            if (run.continueAt >= 0 || ::waitpid(run.pid, &status, WNOHANG) != run.pid)
                continue;
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            run.output = TestFiles::read(run.outputPath);
            ended.append(running.takeAt(i));
        }
        if (now < until) {
            while (std::count_if(running.begin(), running.end(), isWriter) < kWritersAtOnce && writers < kMostWriters) {
                running.append(start(Run::Kind::writer, started++));
                ++writers;
            }
            while (std::count_if(running.begin(), running.end(), isWriter) + kToolsAtOnce > running.size()
                   && started < kMostTools) {
                const auto kind = std::array{Run::Kind::addSource, Run::Kind::clean, Run::Kind::organise}[random() % 3];
                running.append(start(kind, started++));
            }
            // One or two programs stopped at a time, many for longer than a lock's bound.
            const auto stopped =
                std::count_if(running.begin(), running.end(), [](const Run &run) { return run.continueAt >= 0; });
            // Most often one that holds a store's lock at that moment, as its lock file names
            // it, looked for over a while: a hold takes milliseconds. Else any.
            const QList<qsizetype> holders = now >= nextStop ? holdersOf(running) : QList<qsizetype>();
            const bool anyWillDo = now >= nextStop + 400 || holdStops > 2 * anyStops;
            if (now >= nextStop && stopped < 2 && !running.isEmpty() && (!holders.isEmpty() || anyWillDo)) {
                Run &run = running[holders.isEmpty() ? qsizetype(random() % running.size())
                                                     : holders.at(qsizetype(random() % holders.size()))];
                (holders.isEmpty() ? anyStops : holdStops) += 1;
                if (run.continueAt < 0 && ::kill(run.pid, SIGSTOP) == 0) {
                    const qint64 stopMs = 100 + qint64(random() % (kLongestStopMs - 100));
                    run.continueAt = now + stopMs;
                    longStops += stopMs > kBoundMs ? 1 : 0;
                }
                nextStop = now + qint64(random() % 200);
            }
        }
        QVERIFY2(now < until + 120000, "the programs did not end");
        QThread::msleep(5);
    }
    qInfo("%d programs, %d writers, %d stops longer than the bound, %d of a holder", started, writers, longStops,
          holdStops);
    QVERIFY(longStops > 0);
    check(ended);
}

void tst_StoresUnderLoad::check(const QList<Run> &runs)
{
    const QString data = m_home.sorvaneDataFolder();
    // Nothing torn: both files read whole, and nothing of a lock or a save is left behind.
    BackupConfigStore::Settings settings;
    QString why;
    QCOMPARE(BackupConfigStore(data).readSettings(&settings, &why), BackupConfigStore::Reading::read);
    QSet<QString> sources;
    for (const BackupSource &source : std::as_const(settings.configuration.customSources))
        sources.insert(Platform::localPath(source.url));
    const QByteArray logBytes = TestFiles::read(data + "/activity.json");
    QVERIFY(QJsonDocument::fromJson(logBytes).isArray());
    const ActivityStore::Loaded log = ActivityStore(data).loadWithExtent();
    QVERIFY(!log.partial);
    QCOMPARE(log.entries.size(), QJsonDocument::fromJson(logBytes).array().size());
    QSet<QString> details;
    int cleanEntries = 0;
    for (const ActivityEntry &entry : log.entries) {
        details.insert(entry.kind == ActivityEntry::Kind::backup ? entry.title : entry.detail);
        cleanEntries += entry.kind == ActivityEntry::Kind::clean ? 1 : 0;
    }
    QCOMPARE(QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList({"activity.json", "config.json"}));

    int toldCleans = 0;
    int failures = 0;
    const QByteArray notLogged = "Note: The activity log could not be updated: ";
    for (const Run &run : runs) {
        const QString output = QString::fromUtf8(run.output);
        QVERIFY2(run.exitCode == 0 || run.exitCode == 1, qPrintable(output));
        failures += run.exitCode == 0 ? 0 : 1;
        switch (run.kind) {
        case Run::Kind::addSource: {
            const bool told = run.exitCode == 0;
            QCOMPARE(output.contains("Added custom source: "), told);
            QVERIFY2(sources.contains(m_home.path() + "/sources/" + run.name) == told, qPrintable(output));
            break;
        }
        case Run::Kind::clean: {
            // Another clean may have moved an item, or its folder, first.
            const bool moved = output.contains(" items moved to Trash. ");
            const bool logged = moved && !run.output.contains(notLogged);
            const bool notAllMoved = output.contains(" items could not be moved.");
            QVERIFY2((run.exitCode == 0) == (!notAllMoved && (!moved || logged)), qPrintable(output));
            toldCleans += logged ? 1 : 0;
            break;
        }
        case Run::Kind::organise: {
            const bool logged = !run.output.contains(notLogged);
            QVERIFY2((run.exitCode == 0) == logged, qPrintable(output));
            QVERIFY2(details.contains("2 files sorted in " + run.name) == logged, qPrintable(output));
            break;
        }
        case Run::Kind::writer:
            QCOMPARE(run.exitCode, 0);
            for (const QString &line : output.split(u'\n')) {
                const QStringList words = line.split(u' ');
                if (words.size() != 3 || !line.startsWith(u'@'))
                    continue;
                const bool told = words.at(2) == u"1";
                failures += told ? 0 : 1;
                if (words.at(0) == u"@config")
                    QVERIFY2(sources.contains("/writer/" + words.at(1)) == told, qPrintable(line));
                else
                    QVERIFY2(details.contains("writer " + words.at(1)) == told, qPrintable(line));
            }
            break;
        }
    }
    QCOMPARE(cleanEntries, toldCleans);
    qInfo("%d changes or entries told as not made", failures);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--writer") == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]));
    if (const std::optional<int> status = ShortBoundsTool::runIfAsked(argc, argv, kBoundMs))
        return *status;
    tst_StoresUnderLoad test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_StoresUnderLoad.moc"
