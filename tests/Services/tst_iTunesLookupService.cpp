#include "Services/iTunesLookupService.h"

#include "Platform/System/HttpClient.h"

#include <QFutureWatcher>
#include <QHash>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QtConcurrent>

namespace {

QByteArray httpAnswer(int status, const QByteArray &body, bool withLength = true, const QByteArray &extraHeaders = {})
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status)
                      + " Whatever\r\n"
                        "Content-Type: application/json\r\nConnection: close\r\n"
                      + extraHeaders;
    if (withLength)
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return head + "\r\n" + body;
}

const QByteArray kPixel =
    "{\"resultCount\":1,\"results\":[{\"trackName\":\"Pixel Editor\","
    "\"description\":\"Edits pixels.\",\"sellerName\":\"Example Ltd\",\"primaryGenreName\":\"Graphics\","
    "\"averageUserRating\":4.5,\"userRatingCount\":120,\"releaseNotes\":\"Faster.\"}]}";

// A certificate for 127.0.0.1 that vouches only for itself, made for this test (valid until
// 2126), with its key.
const QByteArray kSelfSignedCertificate = "-----BEGIN CERTIFICATE-----\n"
                                          "MIIBkDCCATagAwIBAgIUYnp3omYYQiRiqqQ8MRpsCQdORYMwCgYIKoZIzj0EAwIw\n"
                                          "FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNDE4MjQzNVoYDzIxMjYxMTIw\n"
                                          "MTgyNDM1WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO\n"
                                          "PQMBBwNCAATCZVxQIv8AFjzTHO7se6dtjo6waZ6bIdbfp+08raElfuIYu/G9OGY+\n"
                                          "9jL2u6zhtfF2f82H9dj9NAuddgx0F+s1o2QwYjAdBgNVHQ4EFgQUE58DggBBMnKo\n"
                                          "rrnPHXDXJ/eyC1owHwYDVR0jBBgwFoAUE58DggBBMnKorrnPHXDXJ/eyC1owDwYD\n"
                                          "VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0gAMEUC\n"
                                          "IFM3RXMRzV0Xa5vOSoA54+cjJQzJSBGIfGKjrwECjj0SAiEA1SrmQXdZXfISEzIA\n"
                                          "KQkXdLS/q0+IqivQygoPq8mkyNY=\n"
                                          "-----END CERTIFICATE-----\n";
const QByteArray kSelfSignedKey = "-----BEGIN PRIVATE KEY-----\n"
                                  "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgZ00wpywAQfQfV+US\n"
                                  "xrIdwJOZYXJPGsAijLD7OAgLSXKhRANCAATCZVxQIv8AFjzTHO7se6dtjo6waZ6b\n"
                                  "Idbfp+08raElfuIYu/G9OGY+9jL2u6zhtfF2f82H9dj9NAuddgx0F+s1\n"
                                  "-----END PRIVATE KEY-----\n";

// A one-page HTTP server on the loopback address: answers each path with a canned reply
// (or never, for paths not listed) and remembers every request target it was sent.
class LoopbackServer : public QObject
{
public:
    LoopbackServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
    void route(const QByteArray &path, const QByteArray &reply) { m_routes.insert(path, reply); }
    QList<QByteArray> targets;

private:
    void serve(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        buffer.clear();
        if (requestLine.size() < 2)
            return;
        const QByteArray target = requestLine[1];
        targets.append(target);
        const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
        const auto it = m_routes.constFind(path);
        if (it == m_routes.cend())
            return; // leave the client waiting
        socket->write(*it);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, QByteArray> m_routes;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

std::optional<iTunesAppInfo> await(const QFuture<std::optional<iTunesAppInfo>> &future)
{
    QFutureWatcher<std::optional<iTunesAppInfo>> watcher;
    QSignalSpy finished(&watcher, &QFutureWatcherBase::finished);
    watcher.setFuture(future);
    if (!future.isFinished() && !finished.wait(20'000))
        return std::nullopt;
    return future.result();
}

} // namespace

class tst_iTunesLookupService : public QObject
{
    Q_OBJECT

    std::unique_ptr<LoopbackServer> m_server;

private slots:
    void init()
    {
        m_server = std::make_unique<LoopbackServer>();
        Platform::setAppStoreSearchAddress(m_server->base() + "/search");
    }
    void cleanup()
    {
        m_server.reset();
        Platform::setAppStoreSearchAddress({});
        Platform::setHttpTimeoutMs(0);
    }

    void defaults()
    {
        Platform::setAppStoreSearchAddress({});
        QCOMPARE(Platform::appStoreSearchAddress(), QStringLiteral("https://itunes.apple.com/search"));
        QCOMPARE(Platform::httpTimeoutMs(), 30'000);
    }

    void sendsTheSearchTerm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("space") << "Pixel Editor"
                               << QByteArray("/search?term=Pixel%20Editor&entity=macSoftware&limit=5&country=us");
        QTest::newRow("query delimiters stay in the term")
            << "A&B=C+D/E?F#G"
            << QByteArray("/search?term=A%26B%3DC%2BD%2FE%3FF%23G&entity=macSoftware&limit=5&country=us");
        QTest::newRow("unreserved and non-ASCII")
            << QString::fromUtf8("Caf\xc3\xa9-1.2_x~")
            << QByteArray("/search?term=Caf%C3%A9-1.2_x~&entity=macSoftware&limit=5&country=us");
    }
    void sendsTheSearchTerm()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, target);
        m_server->route("/search", httpAnswer(200, kPixel));
        const std::optional<iTunesAppInfo> info = await(iTunesLookupService::lookup(name));
        QCOMPARE(m_server->targets, QList<QByteArray>{target});
        QVERIFY(info); // the only result is taken even when its name differs
        QCOMPARE(info->appName, QStringLiteral("Pixel Editor"));
    }

    void readsTheAnswer()
    {
        m_server->route("/search", httpAnswer(200, kPixel));
        const std::optional<iTunesAppInfo> info = await(iTunesLookupService::lookup("pixel editor"));
        QVERIFY(info);
        QCOMPARE(info->appName, QStringLiteral("Pixel Editor"));
        QCOMPARE(info->description, QStringLiteral("Edits pixels."));
        QCOMPARE(info->sellerName, QStringLiteral("Example Ltd"));
        QCOMPARE(info->genre, QStringLiteral("Graphics"));
        QCOMPARE(info->averageRating, std::optional<double>(4.5));
        QCOMPARE(info->ratingCount, std::optional<qint64>(120));
        QCOMPARE(info->releaseNotes, std::optional<QString>("Faster."));
    }

    // A caller on a worker thread may simply wait for the answer there, while this (main)
    // thread keeps serving.
    void worksFromAWorkerThread()
    {
        m_server->route("/search", httpAnswer(200, kPixel));
        QFuture<std::optional<iTunesAppInfo>> outer =
            QtConcurrent::run([] { return iTunesLookupService::lookup("Pixel Editor").result(); });
        QTRY_VERIFY_WITH_TIMEOUT(outer.isFinished(), 20'000);
        QVERIFY(outer.result());
        QCOMPARE(outer.result()->description, QStringLiteral("Edits pixels."));
    }

    void transport_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("found");
        const QByteArray nearCap = "{\"results\":[{\"description\":\""
                                   + QByteArray(Platform::kMaxHttpAnswerBytes - 100, 'a') + "\"}]}";
        const QByteArray overCap = "{\"results\":[{\"description\":\"" + QByteArray(Platform::kMaxHttpAnswerBytes, 'a')
                                   + "\"}]}";
        QTest::newRow("error status with a usable body") << httpAnswer(404, kPixel) << true;
        QTest::newRow("answer just under the cap") << httpAnswer(200, nearCap) << true;
        QTest::newRow("answer over the cap, announced") << httpAnswer(200, overCap) << false;
        QTest::newRow("answer over the cap, unannounced") << httpAnswer(200, overCap, false) << false;
        QTest::newRow("redirect to plain http") << httpAnswer(302, "", true, "Location: /other\r\n") << false;
        QTest::newRow("not JSON") << httpAnswer(200, "<html>hello</html>") << false;
        QTest::newRow("server never answers") << QByteArray() << false;
    }
    void transport()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, found);
        Platform::setHttpTimeoutMs(1000);
        if (!reply.isEmpty())
            m_server->route("/search", reply);
        m_server->route("/other", httpAnswer(200, kPixel));
        const std::optional<iTunesAppInfo> info = await(iTunesLookupService::lookup("Pixel Editor"));
        QCOMPARE(info.has_value(), found);
        for (const QByteArray &target : m_server->targets)
            QVERIFY2(target.startsWith("/search?"), target.constData()); // never followed
    }

    // A server whose certificate nobody vouches for gets no request through, directly or by a
    // redirect, although it answers any client that does not check.
    void refusesAnUntrustedServer()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS backend on this machine");
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(kSelfSignedCertificate));
        tls.setPrivateKey(QSslKey(kSelfSignedKey, QSsl::Ec));
        QVERIFY(!tls.localCertificate().isNull() && !tls.privateKey().isNull());
        QSslServer server;
        server.setSslConfiguration(tls);
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        connect(&server, &QSslServer::pendingConnectionAvailable, &server, [&server] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (!socket->peek(1 << 16).contains("\r\n\r\n"))
                        return;
                    socket->readAll();
                    socket->write(httpAnswer(200, kPixel));
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        const quint16 port = server.serverPort();

        QFuture<QByteArray> careless = QtConcurrent::run([port] {
            QSslSocket socket;
            socket.setPeerVerifyMode(QSslSocket::VerifyNone);
            socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
            if (!socket.waitForEncrypted(10'000))
                return QByteArray();
            socket.write("GET /search HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            QByteArray answer;
            while (socket.waitForReadyRead(10'000))
                answer += socket.readAll();
            return answer + socket.readAll();
        });
        QTRY_VERIFY_WITH_TIMEOUT(careless.isFinished(), 20'000);
        QVERIFY(careless.result().contains("Edits pixels."));

        int handshakes = 0;
        connect(&server, &QSslServer::startedEncryptionHandshake, &server, [&handshakes] { ++handshakes; });
        Platform::setAppStoreSearchAddress(QStringLiteral("https://127.0.0.1:%1/search").arg(port));
        QVERIFY(!await(iTunesLookupService::lookup("Pixel Editor")));
        QCOMPARE(handshakes, 1);

        // A redirect to an encrypted address is followed, and meets the same refusal there.
        m_server->route("/search",
                        httpAnswer(302, "", true,
                                   "Location: https://127.0.0.1:" + QByteArray::number(port) + "/search\r\n"));
        Platform::setAppStoreSearchAddress(m_server->base() + "/search");
        QVERIFY(!await(iTunesLookupService::lookup("Pixel Editor")));
        QCOMPARE(handshakes, 2);
    }

    void unreachableOrMalformedAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("nothing listening") << QString();
        QTest::newRow("not a web address") << "no address";
        QTest::newRow("not http") << "ftp://127.0.0.1/search";
    }
    void unreachableOrMalformedAddress()
    {
        QFETCH(QString, address);
        if (address.isEmpty()) {
            const QString base = m_server->base();
            m_server.reset();
            address = base + "/search";
        }
        Platform::setAppStoreSearchAddress(address);
        QVERIFY(!await(iTunesLookupService::lookup("Pixel Editor")));
    }

    void choosesAResult_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("appName");
        QTest::addColumn<QString>("description");

        QTest::newRow("match ignoring case wins")
            << QByteArray("{\"results\":[{\"trackName\":\"Other\",\"description\":\"A\"},"
                          "{\"trackName\":\"PIXEL editor\",\"description\":\"B\"}]}")
            << true << "PIXEL editor"
            << "B";
        QTest::newRow("first result when none matches, without trying others")
            << QByteArray("{\"results\":[{\"trackName\":\"Other\"},{\"trackName\":\"Else\",\"description\":\"B\"}]}")
            << false << ""
            << "";
        QTest::newRow("empty description")
            << QByteArray("{\"results\":[{\"trackName\":\"Pixel Editor\",\"description\":\"\"}]}") << false << ""
            << "";
        QTest::newRow("description of another type")
            << QByteArray("{\"results\":[{\"trackName\":\"Pixel Editor\",\"description\":7}]}") << false << ""
            << "";
        QTest::newRow("no track name takes the looked-up name")
            << QByteArray("{\"results\":[{\"description\":\"D\"}]}") << true << "Pixel Editor"
            << "D";
        QTest::newRow("one element not an object")
            << QByteArray("{\"results\":[{\"trackName\":\"Pixel Editor\",\"description\":\"D\"}, 5]}") << false << ""
            << "";
        QTest::newRow("empty results") << QByteArray("{\"results\":[]}") << false << ""
                                       << "";
        QTest::newRow("results not an array") << QByteArray("{\"results\":{}}") << false << ""
                                              << "";
        QTest::newRow("no results member") << QByteArray("{\"resultCount\":0}") << false << ""
                                           << "";
        QTest::newRow("top level array") << QByteArray("[{\"description\":\"D\"}]") << false << ""
                                         << "";
        QTest::newRow("empty body") << QByteArray() << false << ""
                                    << "";
    }
    void choosesAResult()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, found);
        QFETCH(QString, appName);
        QFETCH(QString, description);
        const std::optional<iTunesAppInfo> info = iTunesLookupService::parseAnswer(body, "Pixel Editor");
        QCOMPARE(info.has_value(), found);
        if (found) {
            QCOMPARE(info->appName, appName);
            QCOMPARE(info->description, description);
        }
    }

    void readsOptionalFields_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("seller");
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QVariant>("rating");
        QTest::addColumn<QVariant>("count");
        QTest::addColumn<QVariant>("notes");
        QTest::newRow("all absent") << QByteArray() << ""
                                    << "" << QVariant() << QVariant() << QVariant();
        QTest::newRow("wrong types") << QByteArray(",\"sellerName\":1,\"primaryGenreName\":null,\"averageUserRating\":"
                                                   "\"4.5\",\"userRatingCount\":\"9\",\"releaseNotes\":false")
                                     << ""
                                     << "" << QVariant() << QVariant() << QVariant();
        QTest::newRow("whole rating, fractional count")
            << QByteArray(",\"averageUserRating\":4,\"userRatingCount\":4.5,\"releaseNotes\":\"\"") << ""
            << "" << QVariant(4.0) << QVariant() << QVariant(QString(""));
        QTest::newRow("count written with a fraction of zero")
            << QByteArray(",\"userRatingCount\":12.0,\"sellerName\":\"S\",\"primaryGenreName\":\"G\"") << "S"
            << "G" << QVariant() << QVariant(qint64(12)) << QVariant();
    }
    void readsOptionalFields()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QString, seller);
        QFETCH(QString, genre);
        QFETCH(QVariant, rating);
        QFETCH(QVariant, count);
        QFETCH(QVariant, notes);
        const std::optional<iTunesAppInfo> info = iTunesLookupService::parseAnswer(
            "{\"results\":[{\"trackName\":\"Pixel Editor\",\"description\":\"D\"" + fields + "}]}", "Pixel Editor");
        QVERIFY(info);
        QCOMPARE(info->sellerName, seller);
        QCOMPARE(info->genre, genre);
        QCOMPARE(info->averageRating.has_value(), rating.isValid());
        if (rating.isValid())
            QCOMPARE(*info->averageRating, rating.toDouble());
        QCOMPARE(info->ratingCount.has_value(), count.isValid());
        if (count.isValid())
            QCOMPARE(*info->ratingCount, count.toLongLong());
        QCOMPARE(info->releaseNotes.has_value(), notes.isValid());
        if (notes.isValid())
            QCOMPARE(*info->releaseNotes, notes.toString());
    }
};

QTEST_GUILESS_MAIN(tst_iTunesLookupService)
#include "tst_iTunesLookupService.moc"
