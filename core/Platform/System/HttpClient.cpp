/*
 * Keeps the time limit and search endpoint as locked settings. httpGet builds a private manager
 * and request, watches the reply's redirect, header and data signals, and waits in a local event
 * loop until the reply finishes or a deadline timer aborts it. Every refusal (a redirect to plain
 * HTTP, a declared or received body over the cap, the time limit) sets one flag and aborts, and
 * that flag alone makes the result empty.
 */
#include "Platform/System/HttpClient.h"

#include "Platform/System/LockedValue.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

namespace Platform {

namespace {

constexpr int kDefaultTimeoutMs = 30'000;
constexpr int kMaxRedirects = 5;

struct HttpSettings
{
    LockedValue<int> timeoutMs;
    LockedValue<QString> searchAddress;
};

HttpSettings &httpSettings()
{
    static HttpSettings s;
    return s;
}

// A reply that reached the server and came back with an HTTP error status still carries the
// body the caller wants; only failures below HTTP count as failures.
bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    // Relies on Qt grouping content errors and server errors into two unbroken ranges of the enum;
    // these are the errors that come with an HTTP error status.
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
           || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

} // namespace

int httpTimeoutMs()
{
    const int set = httpSettings().timeoutMs.get();
    // An unset setting reads as 0, so the default holds until a positive value is set.
    return set > 0 ? set : kDefaultTimeoutMs;
}

void setHttpTimeoutMs(int milliseconds)
{
    httpSettings().timeoutMs.set(milliseconds);
}

QString appStoreSearchAddress()
{
    const QString set = httpSettings().searchAddress.get();
    return set.isEmpty() ? QStringLiteral("https://itunes.apple.com/search") : set;
}

void setAppStoreSearchAddress(const QString &address)
{
    httpSettings().searchAddress.set(address);
}

std::optional<QByteArray> httpGet(const QUrl &url)
{
    const QString scheme = url.scheme();
    // Rejects a bad, hostless or non-HTTP address before any network work.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;

    QNetworkAccessManager manager;
    // With this policy each redirect waits until redirectAllowed is emitted, which the redirected
    // handler below does only for HTTPS targets.
    manager.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkRequest request(url);
    // A sixth redirect ends the reply with a network error, not an HTTP status, so it gives
    // nothing.
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (QSslSocket::supportsSsl()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        request.setSslConfiguration(tls);
    }

    QNetworkReply *reply = manager.get(request);
    QByteArray body;
    bool refused = false;
    const auto refuse = [&] {
        // The flag is set before abort(), because abort() ends the reply at once and the finished
        // signal quits the loop.
        refused = true;
        reply->abort();
    };

    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl &target) {
        // A redirect may only lead to an encrypted address.
        if (target.scheme() == QLatin1String("https"))
            emit reply->redirectAllowed();
        else
            refuse();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A declared length over the cap is refused before any of the body is read.
        if (length.isValid() && length.toLongLong() > kMaxHttpAnswerBytes)
            refuse();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        if (refused)
            return;
        // Reads at most one byte past the cap, which is enough to prove the body too large: with
        // 4,194,000 bytes held and a cap of 4,194,304, at most 305 are read.
        body += reply->read(kMaxHttpAnswerBytes + 1 - body.size());
        if (body.size() > kMaxHttpAnswerBytes)
            refuse();
    });

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, refuse);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(httpTimeoutMs());
    // A reply already finished here would never emit finished into the loop, which would then wait
    // for the deadline.
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();

    // Takes whatever arrived after the last readyRead, under the same cap.
    if (!refused && reply->bytesAvailable() > 0)
        body += reply->read(kMaxHttpAnswerBytes + 1 - body.size());
    const QNetworkReply::NetworkError error = reply->error();
    delete reply;
    if (refused || body.size() > kMaxHttpAnswerBytes)
        return std::nullopt;
    // An HTTP error status still gives its body; only failures below HTTP give nothing.
    if (error != QNetworkReply::NoError && !isHttpStatusError(error))
        return std::nullopt;
    return body;
}

}
