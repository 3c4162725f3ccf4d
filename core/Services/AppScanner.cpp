#include "Services/AppScanner.h"

#include "Platform/Files/OpenFolder.h"
#include "Platform/Folders/FolderIdentity.h"
#include "Platform/Json/PropertyList.h"
#include "Platform/Mounts/MountTable.h"
#include "Platform/System/ApplicationFolders.h"
#include "Platform/System/MetadataLister.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSet>
#include <QStringDecoder>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <limits>

namespace {

// Scans wait on their loads, so they run in a pool of their own: a scan may never occupy a
// thread that one of its loads needs.
QThreadPool &appScanPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(4);
        return p;
    }();
    return *pool;
}

// The pool's size is the window of loads in flight, shared by all scans of the process.
QThreadPool &loadPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(AppScanner::kMaxLoadsInFlight);
        return p;
    }();
    return *pool;
}

std::optional<QString> textValue(const QVariantMap &dictionary, const QString &key)
{
    const auto it = dictionary.constFind(key);
    if (it == dictionary.cend() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

// An optional sign, then digits only, within the signed 64-bit range.
std::optional<qint64> parseInteger(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

}

// One entry per bundle, whichever folders, mounts and links show it. A link in an application
// folder is no application of its own: listed in its bundle's place, its removal would take the
// bundle's leftovers while the bundle stayed. A bundle shown again at a mount point cannot be
// removed there at all. So the bundle is listed where it really lies (the first such place in
// folder order), at a mount point or a link only when no application folder holds it itself,
// once per bundle.
QList<QUrl> AppScanner::candidates()
{
    // Taken in this order: a bundle where it really lies before one shown again at a mount
    // point (bound beside it, say), and either before a link.
    enum class Kind { bundle, mountPoint, link };
    struct Candidate
    {
        QString path;
        Kind kind = Kind::bundle;
    };
    QList<Candidate> candidates;
    for (const QString &folder : Platform::applicationFolders()) {
        // Hidden entries are left out by QDir's default filter; subfolders are not entered.
        const QFileInfoList children = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
        const Platform::OpenFolder opened = Platform::OpenFolder::trusted(folder);
        for (const QFileInfo &child : children) {
            if (child.suffix() != QLatin1String("app"))
                continue;
            const Kind kind =
                child.isSymLink() ? Kind::link
                : opened.isOpen()
                        && Platform::MountTable::isMountPoint(opened.descriptor(), QFile::encodeName(child.fileName()))
                    ? Kind::mountPoint
                    : Kind::bundle;
            candidates.append({child.absoluteFilePath(), kind});
        }
    }

    QList<QUrl> kept;
    QSet<Platform::FileIdentity> taken;
    QSet<QString> takenPaths; // what is no folder has no identity, only its resolved path
    const auto take = [&](const Candidate &candidate) {
        if (const std::optional<Platform::FileIdentity> bundle = Platform::folderIdentity(candidate.path)) {
            if (taken.contains(*bundle))
                return;
            taken.insert(*bundle);
        } else {
            QString resolved = QFileInfo(candidate.path).canonicalFilePath();
            if (resolved.isEmpty())
                resolved = candidate.path;
            if (takenPaths.contains(resolved))
                return;
            takenPaths.insert(resolved);
        }
        kept.append(QUrl::fromLocalFile(candidate.path));
    };
    for (const Kind kind : {Kind::bundle, Kind::mountPoint, Kind::link}) {
        for (const Candidate &candidate : std::as_const(candidates)) {
            if (candidate.kind == kind)
                take(candidate);
        }
    }
    return kept;
}

namespace {

QList<AppInfo> runScan()
{
    const QList<QUrl> candidates = AppScanner::candidates();

    QMutex mutex;
    QList<AppInfo> results;
    QSemaphore finished;
    // Each load is its own task in the bounded pool; waiting on a semaphore rather than on the
    // tasks' futures keeps this thread from picking up a load itself, which would widen the
    // window beyond the pool's size.
    for (const QUrl &candidate : candidates) {
        loadPool().start([candidate, &mutex, &results, &finished] {
            std::optional<AppInfo> app = AppScanner::loadApp(candidate);
            if (app) {
                QMutexLocker lock(&mutex);
                results.append(std::move(*app));
            }
            finished.release();
        });
    }
    finished.acquire(int(candidates.size()));

    const auto lastUsedKey = [](const AppInfo &app) {
        const std::optional<QDateTime> date = app.lastUsedDate();
        return date ? date->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    };
    std::stable_sort(results.begin(), results.end(), [&](const AppInfo &a, const AppInfo &b) {
        const int pa = AppInfo::sortPriority(a.usageCategory());
        const int pb = AppInfo::sortPriority(b.usageCategory());
        if (pa != pb)
            return pa < pb;
        return lastUsedKey(a) < lastUsedKey(b);
    });
    return results;
}

} // namespace

QFuture<QList<AppInfo>> AppScanner::scan()
{
    return QtConcurrent::run(&appScanPool(), runScan);
}

std::optional<AppInfo> AppScanner::loadApp(const QUrl &bundle)
{
    const QString bundlePath = bundle.toLocalFile();
    const std::optional<QVariantMap> info =
        Platform::readPropertyListDictionary(bundlePath + QStringLiteral("/Contents/Info.plist"));
    if (!info)
        return std::nullopt;
    const std::optional<QString> bundleID = textValue(*info, QStringLiteral("CFBundleIdentifier"));
    if (!bundleID)
        return std::nullopt;
    std::optional<QString> name = textValue(*info, QStringLiteral("CFBundleDisplayName"));
    if (!name)
        name = textValue(*info, QStringLiteral("CFBundleName"));
    if (!name)
        name = QFileInfo(bundlePath).completeBaseName();
    const QString version = textValue(*info, QStringLiteral("CFBundleShortVersionString")).value_or(QString());

    const SpotlightMeta meta = spotlightMetadata(bundlePath);
    return AppInfo(QUuid::createUuid(), *name, *bundleID, bundle, version, meta.lastUsed, meta.useCount,
                   meta.dateAdded);
}

AppScanner::SpotlightMeta AppScanner::spotlightMetadata(const QString &path)
{
    const std::optional<QByteArray> output = Platform::runMetadataLister(path);
    if (!output)
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(*output);
    if (decoder.hasError())
        return {};

    const QHash<QString, QString> values = parseMdls(text);
    const auto value = [&](const QString &key) -> std::optional<QString> {
        const auto it = values.constFind(key);
        return it == values.cend() ? std::nullopt : std::optional<QString>(*it);
    };
    SpotlightMeta meta;
    meta.lastUsed = parseDate(value(QStringLiteral("kMDItemLastUsedDate")));
    meta.dateAdded = parseDate(value(QStringLiteral("kMDItemDateAdded")));
    if (const std::optional<QString> count = value(QStringLiteral("kMDItemUseCount")))
        meta.useCount = parseInteger(*count).value_or(0);
    return meta;
}

QHash<QString, QString> AppScanner::parseMdls(const QString &output)
{
    const auto trimmed = [](QStringView text) {
        qsizetype begin = 0;
        qsizetype end = text.size();
        while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
            ++begin;
        while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
            --end;
        return text.mid(begin, end - begin).toString();
    };
    QHash<QString, QString> values;
    const QStringList lines = output.split(u'\n');
    for (const QString &line : lines) {
        const qsizetype separator = line.indexOf(QLatin1String(" = "));
        if (separator < 0)
            continue;
        const QString key = trimmed(QStringView(line).left(separator));
        const QString value = trimmed(QStringView(line).mid(separator + 3));
        if (value == QLatin1String("(null)"))
            continue;
        values.insert(key, value);
    }
    return values;
}

std::optional<QDateTime> AppScanner::parseDate(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2}) ([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]{6}))? "
                       "([+-])([0-9]{2})([0-9]{2})$"));
    const QRegularExpressionMatch match = pattern.match(*text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto number = [&](int group) { return match.capturedView(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const int micros = match.capturedView(7).isEmpty() ? 0 : number(7);
    const QTime time(number(4), number(5), number(6), micros / 1000);
    const int offsetHours = number(9);
    const int offsetMinutes = number(10);
    if (!date.isValid() || !time.isValid() || offsetHours > 23 || offsetMinutes > 59)
        return std::nullopt;
    const int offsetSeconds = (match.capturedView(8) == u"-" ? -1 : 1) * (offsetHours * 3600 + offsetMinutes * 60);
    return QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds).toUTC();
}
