/*
 * Finds an application's store listing by its display name. lookup runs on a small pool of its own
 * and chains three steps: searchUrl builds the address, Platform::httpGet fetches it, and
 * parseAnswer reads the body. parseAnswer picks the result whose trackName matches the name
 * without regard to case, or else the first result, and copies its fields into an iTunesAppInfo.
 * Any step that fails ends the chain with an empty optional rather than an error. The two helpers
 * in the anonymous namespace read a member only when it has the expected JSON type.
 */
#include "Services/iTunesLookupService.h"

#include "Platform/System/HttpClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QThreadPool>
#include <QtConcurrent>

#include <cmath>
#include <limits>

namespace {

// Lookups wait on the network with an event loop of their own, so they get their own few
// threads rather than holding the shared pool's.
QThreadPool &lookupPool()
{
    // The pool is made once, on the first call, and never deleted here; local static
    // initialisation is thread-safe. At most four lookups run at once, and further ones wait in
    // its queue.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(4);
        return p;
    }();
    return *pool;
}

// Gives the member only when it is a JSON string, and an empty string counts as one. A missing
// key, null, a number or any other type gives nothing.
std::optional<QString> text(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// Whole numbers only; 12 and 12.0 both count, 12.5 does not.
std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // The bounds of ±9.2e18 sit below qint64's limits of about ±9.22e18, so neither conversion
    // below can overflow.
    const double d = value.toDouble();
    if (!std::isfinite(d) || d != std::trunc(d) || d < -9.2e18 || d > 9.2e18)
        return std::nullopt;
    // toInteger gives the exact integer when the stored value is one, with min() as a marker
    // default. When the marker comes back, the value is truncated from the double instead, which
    // the checks above have kept whole and in range.
    const qint64 exact = value.toInteger(std::numeric_limits<qint64>::min());
    if (exact != std::numeric_limits<qint64>::min())
        return exact;
    return qint64(d);
}

} // namespace

QUrl iTunesLookupService::searchUrl(const QString &appName)
{
    // Everything but ASCII letters, digits and "-._~" is encoded, so that "&", "=", "+", "#"
    // and the rest stay inside the search term.
    const QString address = Platform::appStoreSearchAddress() + QStringLiteral("?term=")
                            + QString::fromLatin1(QUrl::toPercentEncoding(appName))
                            + QStringLiteral("&entity=macSoftware&limit=5&country=us");
    // StrictMode refuses malformed addresses. An address that parses but has no host is refused
    // too, and the default-constructed QUrl returned is invalid, so lookup stops before any
    // request.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QUrl();
    return url;
}

std::optional<iTunesAppInfo> iTunesLookupService::parseAnswer(const QByteArray &body, const QString &appName)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // A parse error or a top level that is not an object gives nothing.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue resultsValue = document.object().value(QStringLiteral("results"));
    if (!resultsValue.isArray())
        return std::nullopt;
    const QJsonArray results = resultsValue.toArray();
    // A single entry that is not an object rejects the whole answer, even when another entry would
    // have matched.
    for (const QJsonValue &result : results) {
        if (!result.isObject())
            return std::nullopt;
    }
    if (results.isEmpty())
        return std::nullopt;

    // Both sides are lowered before comparing. For "Pixel Editor", a later result named "pixel
    // editor" is chosen over the first; with no match, the first result stays chosen.
    const QString wanted = appName.toLower();
    QJsonObject chosen = results.first().toObject();
    for (const QJsonValue &result : results) {
        const std::optional<QString> trackName = text(result.toObject(), QStringLiteral("trackName"));
        if (trackName && trackName->toLower() == wanted) {
            chosen = result.toObject();
            break;
        }
    }

    const std::optional<QString> description = text(chosen, QStringLiteral("description"));
    // A missing, non-string or empty description rejects the answer; the other results are not
    // tried.
    if (!description || description->isEmpty())
        return std::nullopt;

    iTunesAppInfo info;
    // Falls back to the requested name when the chosen result has no string trackName.
    info.appName = text(chosen, QStringLiteral("trackName")).value_or(appName);
    info.description = *description;
    info.sellerName = text(chosen, QStringLiteral("sellerName")).value_or(QString());
    info.genre = text(chosen, QStringLiteral("primaryGenreName")).value_or(QString());
    const QJsonValue rating = chosen.value(QStringLiteral("averageUserRating"));
    // averageRating is left unset unless the member is a JSON number.
    if (rating.isDouble())
        info.averageRating = rating.toDouble();
    // Only whole numbers count, so 12.5 or "12" leave ratingCount empty.
    info.ratingCount = wholeNumber(chosen.value(QStringLiteral("userRatingCount")));
    info.releaseNotes = text(chosen, QStringLiteral("releaseNotes"));
    return info;
}

QFuture<std::optional<iTunesAppInfo>> iTunesLookupService::lookup(const QString &appName)
{
    // appName is captured by value, so the task keeps its own copy after the caller's string is
    // gone.
    return QtConcurrent::run(&lookupPool(), [appName]() -> std::optional<iTunesAppInfo> {
        const QUrl url = searchUrl(appName);
        if (!url.isValid())
            return std::nullopt;
        const std::optional<QByteArray> body = Platform::httpGet(url);
        if (!body)
            return std::nullopt;
        return parseAnswer(*body, appName);
    });
}
