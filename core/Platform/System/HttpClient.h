#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// Plain HTTP GET for the system's one web request, with the limits a network answer must
// keep: a time limit, TLS peer verification, redirects only to HTTPS, and a size cap.
namespace Platform {

// The answer body may not be larger than this.
constexpr qint64 kMaxHttpAnswerBytes = 4 * 1024 * 1024;

// The whole request may take this long: 30 seconds unless replaced (tests shorten it).
int httpTimeoutMs();
// Replaces the time limit; 0 or less restores the default.
void setHttpTimeoutMs(int milliseconds);

// The App Store search endpoint, "https://itunes.apple.com/search" unless replaced (tests
// point it at a server on the loopback address).
QString appStoreSearchAddress();
// Replaces the endpoint; an empty text restores the default.
void setAppStoreSearchAddress(const QString &address);

// Fetches `url` (http or https) and gives the body that arrived, whatever the HTTP status.
// Nothing on a transport failure, a TLS failure, the time limit, a redirect to anything but
// HTTPS (or more than five), or a body larger than the cap. Blocks the calling thread, running
// a private event loop there, so call it from a worker thread, never from the main thread.
std::optional<QByteArray> httpGet(const QUrl &url);

}
