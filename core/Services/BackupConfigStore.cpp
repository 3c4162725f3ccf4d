#include "Services/BackupConfigStore.h"

#include "Models/BackupOutcome.h"
#include "Platform/Files/AtomicSave.h"
#include "Platform/Files/RegularFile.h"
#include "Platform/Json/JsonCoding.h"
#include "Platform/System/Clock.h"
#include "Platform/System/SystemFolders.h"
#include "Services/BackupPlace.h"
#include "Services/StoreFiles.h"
#include "Services/StoreLock.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>

namespace {

const QString kReportKey = QStringLiteral("lastReport");

// The configuration's object with the last report's error texts left out when every one of them
// is a text: it decodes then exactly when it would with them, without making a string of each.
QJsonObject withoutReportErrors(const QJsonObject &top)
{
    const QJsonValue report = top.value(kReportKey);
    if (!report.isObject())
        return top;
    const QString errorsKey = QStringLiteral("errors");
    QJsonObject reportObject = report.toObject();
    const QJsonValue errors = reportObject.value(errorsKey);
    if (!errors.isArray())
        return top;
    const QJsonArray texts = errors.toArray();
    for (const auto &text : texts) {
        if (!text.isString())
            return top;
    }
    reportObject.insert(errorsKey, QJsonArray());
    QJsonObject out = top;
    out.insert(kReportKey, reportObject);
    return out;
}

enum class LastReport { decoded, leftOut };

// A file that is no configuration file at all (a pipe, a device, one far too large) is not read;
// it is told as an undecodable one is, and kept aside the same way before the next save.
QString refusalLine(const QString &why)
{
    return QStringLiteral("Failed to read config: ") + why;
}

void printRefusal(const QString &why)
{
    StoreFiles::printLine(refusalLine(why));
}

const QList<QByteArrayView> kErrorTextsPath{"lastReport", "errors"};

// Most often the last report's error texts are cut out of the text before it is parsed at all
// (Platform::Json::withoutTextArray); what is left decodes exactly when the whole would. This
// decodes what is left, the report without its texts; `parsed` says whether it parsed at all: when not,
// the whole text is parsed to say why.
std::optional<AppConfiguration> decodeWithoutErrorTexts(const QByteArray &rest, QString *error, bool *parsed)
{
    const auto document = Platform::Json::parseDocument(rest);
    *parsed = document && document->isObject();
    if (!*parsed)
        return std::nullopt;
    return AppConfiguration::fromJson(document->object(), error);
}

// The whole text parsed. With LastReport::leftOut this is what a reader that could not cut the
// error texts out first falls back on: the texts are dropped from the parsed document instead.
std::optional<AppConfiguration> decode(const QByteArray &bytes, QString *error,
                                       LastReport lastReport = LastReport::decoded)
{
    const auto document = Platform::Json::parseDocument(bytes, error);
    if (!document)
        return std::nullopt;
    if (!document->isObject())
        return AppConfiguration::fromJson(QJsonValue(document->array()), error);
    if (lastReport == LastReport::decoded)
        return AppConfiguration::fromJson(document->object(), error);
    return AppConfiguration::fromJson(withoutReportErrors(document->object()), error);
}

// The configuration as it decodes from what writeEncoded() writes (dates cut to whole
// seconds). The error texts come through unchanged and are not copied there and back.
AppConfiguration asDecoded(const AppConfiguration &configuration)
{
    const QJsonObject encoded = configuration.toJson(BackupReport::ErrorTexts::leftEmpty);
    std::optional<AppConfiguration> decoded = AppConfiguration::fromJson(encoded);
    if (!decoded)
        return configuration;
    if (decoded->lastReport && configuration.lastReport)
        decoded->lastReport->errors = configuration.lastReport->errors;
    return *decoded;
}

// The file's text, a piece at a time. The last report's error texts are written straight from
// their list rather than copied into the document first: there may be very many.
bool writeEncoded(const AppConfiguration &configuration, const Platform::PieceWriter &write)
{
    const QStringList *errors = configuration.lastReport ? &configuration.lastReport->errors : nullptr;
    return Platform::Json::writePretty(configuration.toJson(BackupReport::ErrorTexts::leftEmpty), false,
                                       {{kReportKey, QStringLiteral("errors")}, errors}, write);
}

} // namespace

BackupConfigStore &BackupConfigStore::shared()
{
    static BackupConfigStore store;
    return store;
}

BackupConfigStore::BackupConfigStore() : BackupConfigStore(Platform::sorvaneDataFolder()) { }

BackupConfigStore::BackupConfigStore(const QString &folder) : m_configPath(folder + QStringLiteral("/config.json"))
{
    QString error;
    if (!StoreFiles::makeFolder(folder, &error))
        StoreFiles::printLine(QStringLiteral("Failed to create config directory: ") + error);
}

AppConfiguration BackupConfigStore::load(QString *problem) const
{
    const auto fail = [problem](const QString &line) {
        StoreFiles::printLine(line);
        if (problem)
            *problem = line;
        return AppConfiguration();
    };
    if (problem)
        problem->clear();
    QByteArray bytes;
    QString refusal;
    switch (StoreFiles::readFile(m_configPath, &bytes, nullptr, &refusal)) {
    case StoreFiles::ReadResult::read:
        break;
    case StoreFiles::ReadResult::refused:
    case StoreFiles::ReadResult::unreadable:
        // A file that is there but cannot be read (no permission, a failing disk) is no "not
        // configured yet": the user is told why nothing is configured.
        return fail(refusalLine(refusal));
    case StoreFiles::ReadResult::missing:
        return AppConfiguration();
    }
    QString error;
    if (auto configuration = decode(bytes, &error))
        return *configuration;
    return fail(QStringLiteral("Failed to decode config: ") + error);
}

BackupConfigStore::Settings BackupConfigStore::loadSettings(QString *problem) const
{
    Settings settings;
    QString why;
    QString line;
    switch (readSettings(&settings, &why)) {
    case Reading::refused:
    case Reading::unreadable:
        line = refusalLine(why);
        break;
    case Reading::undecodable:
        line = QStringLiteral("Failed to decode config: ") + why;
        break;
    case Reading::read:
    case Reading::missing:
        break;
    }
    if (!line.isEmpty())
        StoreFiles::printLine(line);
    if (problem)
        *problem = line;
    return settings;
}

BackupConfigStore::Reading BackupConfigStore::readSettings(Settings *settings, QString *why) const
{
    *settings = Settings();
    QFile file(m_configPath);
    std::optional<StoreFiles::FileStamp> stamp;
    QString refusal;
    switch (StoreFiles::openForReading(file, &stamp, StoreFiles::kReadLimit, &refusal)) {
    case StoreFiles::ReadResult::read:
        break;
    case StoreFiles::ReadResult::refused:
        *why = refusal;
        return Reading::refused;
    case StoreFiles::ReadResult::missing:
        return Reading::missing;
    case StoreFiles::ReadResult::unreadable:
        *why = refusal.isEmpty() ? QStringLiteral("Cannot read \"%1\".").arg(m_configPath) : refusal;
        return Reading::unreadable;
    }
    const bool racy = stamp && stamp->racy;

    // Read a piece at a time with the error texts left out: a report may hold very many, and
    // they are not wanted here.
    QCryptographicHash hash(StoreFiles::kDigestAlgorithm);
    const auto rest = Platform::Json::withoutTextArray(
        file, kErrorTextsPath,
        [&](QByteArrayView piece) {
            if (racy)
                hash.addData(piece);
        },
        StoreFiles::kReadLimit);
    QString error;
    bool parsed = false;
    std::optional<AppConfiguration> configuration;
    QByteArray digest;
    if (rest)
        configuration = decodeWithoutErrorTexts(*rest, &error, &parsed);
    if (parsed) {
        digest = racy ? hash.result() : QByteArray();
    } else if (file.pos() > StoreFiles::kReadLimit) {
        // It grew past the bound while it was read: the reading above stopped there.
        *why = Platform::tooLargeText(m_configPath, StoreFiles::kReadLimit);
        return Reading::refused;
    } else {
        QByteArray bytes;
        if (!file.seek(0)) {
            *why = QStringLiteral("Cannot read \"%1\": %2").arg(m_configPath, file.errorString());
            return Reading::unreadable;
        }
        if (const Platform::Result<> read =
                Platform::readOpenedRegularFile(file, m_configPath, StoreFiles::kReadLimit, &bytes);
            !read) {
            *why = read.text();
            // EFBIG: it grew past the bound while it was read.
            return read.error() == EFBIG ? Reading::refused : Reading::unreadable;
        }
        configuration = decode(bytes, &error, LastReport::leftOut);
        digest = racy ? StoreFiles::digestOf(bytes) : QByteArray();
    }
    if (!configuration) {
        *why = error;
        return Reading::undecodable;
    }
    // Of the report, read without its texts, only the drive it was written onto is kept.
    if (configuration->lastReport)
        settings->lastDrive = BackupPlace::recordedDrive(*configuration->lastReport);
    configuration->lastReport.reset();
    settings->configuration = std::move(*configuration);
    settings->stamp = stamp;
    settings->digest = digest;
    return Reading::read;
}

bool BackupConfigStore::recordRun(const BackupReport &report, const Settings &basis)
{
    return updateFrom(
        [&report](AppConfiguration &latest) {
            latest.lastReport = report;
            // A cancelled or failed run leaves the time of the last run that did back up.
            if (BackupOutcome::countsAsBackup(BackupOutcome::of(report)))
                latest.lastBackupTime = report.completedAt;
            return true;
        },
        &basis);
}

QString BackupConfigStore::lastKeptAside() const
{
    QMutexLocker lock(&m_errorMutex);
    return m_lastKeptAside;
}

QString BackupConfigStore::lastSaveError() const
{
    QMutexLocker lock(&m_errorMutex);
    return m_lastSaveError;
}

StoreWriteOutcome BackupConfigStore::lastSaveOutcome() const
{
    QMutexLocker lock(&m_errorMutex);
    return m_lastSaveOutcome;
}

void BackupConfigStore::setLastSaveError(const QString &error, StoreWriteOutcome outcome)
{
    QMutexLocker lock(&m_errorMutex);
    m_lastSaveError = error;
    m_lastSaveOutcome = outcome;
}

bool BackupConfigStore::save(const AppConfiguration &configuration)
{
    return update([&configuration](AppConfiguration &stored) {
        stored = configuration;
        return true;
    });
}

bool BackupConfigStore::update(const std::function<bool(AppConfiguration &)> &change)
{
    return updateFrom(change, nullptr);
}

bool BackupConfigStore::updateFrom(const std::function<bool(AppConfiguration &)> &change, const Settings *basis,
                                   Settings *saved)
{
    if (saved)
        *saved = Settings();
    {
        QMutexLocker keptLock(&m_errorMutex);
        m_lastKeptAside.clear();
    }
    const auto failed = [this](const QString &error, StoreWriteOutcome outcome = StoreWriteOutcome::failed) {
        setLastSaveError(error, outcome);
        StoreFiles::printLine(QStringLiteral("Failed to encode or write config: ") + error);
        return false;
    };

    // Never written without the lock: another program's change made meanwhile would be undone.
    // What stands at the lock's name and is no lock file is not ours to remove either.
    const QString notDone = QStringLiteral("nothing was changed");
    const StoreLock lock(m_configPath);
    if (lock.state() != StoreLock::State::locked)
        return failed(lock.whyNotHeld(notDone), lock.outcome());

    StoreFiles::ReadResult found = StoreFiles::ReadResult::read;
    std::optional<AppConfiguration> stored;
    QString unusable; // why the file found is not taken
    const bool sameFile = basis && basis->stamp && StoreFiles::stampOf(m_configPath) == basis->stamp;
    if (sameFile
        && (!basis->stamp->racy
            || (!basis->digest.isEmpty() && StoreFiles::digestOfFile(m_configPath) == basis->digest))) {
        stored = basis->configuration;
    } else {
        QByteArray existing;
        found = StoreFiles::readFile(m_configPath, &existing, nullptr, &unusable);
        if (found == StoreFiles::ReadResult::read)
            stored = decode(existing, &unusable);
    }
    AppConfiguration configuration = stored.value_or(AppConfiguration());
    if (!change(configuration)) {
        setLastSaveError(QString(), StoreWriteOutcome::written);
        return true;
    }

    // What the user had must survive a save that would replace it: a file that cannot be
    // read back goes aside first, and if it cannot be moved it is not overwritten either.
    // Why it could not be used is said first, as a load says it, and what it is called says
    // which: a file that could not be read at all may be whole.
    if (found != StoreFiles::ReadResult::missing && !stored) {
        const bool undecodable = found == StoreFiles::ReadResult::read;
        if (undecodable)
            StoreFiles::printLine(QStringLiteral("Failed to decode config: ") + unusable);
        else
            printRefusal(unusable.isEmpty() ? QStringLiteral("Cannot read \"%1\".").arg(m_configPath) : unusable);
        const QString what = undecodable ? QStringLiteral("undecodable") : QStringLiteral("unreadable");
        QString error;
        const auto kept = StoreFiles::keepAside(m_configPath, Platform::Clock::now(), &error);
        if (!kept)
            return failed(error + QStringLiteral(" The %1 configuration was left in place.").arg(what));
        StoreFiles::printLine(QStringLiteral("Kept the %1 configuration as %2").arg(what, *kept));
        QMutexLocker keptLock(&m_errorMutex);
        m_lastKeptAside = *kept;
    }

    // The text goes to the file a piece at a time, a report with many error texts making a
    // large one; the digest, when wanted, is made on the way.
    QCryptographicHash digest(StoreFiles::kDigestAlgorithm);
    const auto produce = [&](const Platform::PieceWriter &write) {
        return writeEncoded(configuration, [&](QByteArrayView piece) {
            if (saved)
                digest.addData(piece);
            return write(piece);
        });
    };
    // A lock taken from this holder meanwhile (where its holder could not be asked) means
    // another may have saved since this one read: its change must not be undone.
    bool lost = false;
    const Platform::Result<> written = Platform::saveAtomically(m_configPath, produce, lock.beforeNaming(&lost));
    if (!written)
        return lost ? failed(lock.lostText(notDone), StoreWriteOutcome::lockLost) : failed(written.text());
    setLastSaveError(QString(), StoreWriteOutcome::written);
    if (saved) {
        // Still under the lock: no save of ours comes between. A stamp taken right after the
        // write is always racy, so the digest goes with it.
        saved->stamp = StoreFiles::stampOf(m_configPath);
        if (saved->stamp) {
            saved->configuration = asDecoded(configuration);
            saved->digest = digest.result();
        }
    }
    return true;
}
