/*
 * Tests ImageLoader, which answers each picture request through a callback with an ImageResult.
 * Sources are local files, TinyHttpServer for plain HTTP and TestHttpServer for misbehaving
 * responses, and initTestCase writes the fixture files and routes once. The cases cover success
 * and caching, failures that are not cached, size and time limits, and one fetch shared by two
 * requests. Answers come only through the event queue, are dropped when their context object is
 * gone, and the cache keeps to its byte limit. Answers gathers results; queueDrained waits for any
 * pending answer to pass.
 */
#include "fixture_images.h"
#include "pipe_watch.h"
#include "test_http_server.h"

#include "velnor/ui/image_loader.h"

#include <QBuffer>
#include <QHash>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using velnor::testing::PipeWatch;
using velnor::testing::TestHttpServer;
using velnor::testing::twoColourImage;
using velnor::ui::ImageLoader;
using velnor::ui::ImageResult;

namespace {

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encodes the image as PNG in memory, for use as an HTTP body.
    image.save(&buffer, "PNG");
    return bytes;
}

// Just enough HTTP/1.1 for GET: serves fixed bodies by path and counts the requests per path.
class TinyHttpServer
{
public:
    QHash<QString, QByteArray> bodies;
    QHash<QString, int> hits;

    TinyHttpServer()
    {
        // Each new connection gets a readyRead handler; the socket deletes itself after
        // disconnecting.
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            }
        });
        // Port 0 by default, so the system picks a free port, which url() reads back.
        m_server.listen(QHostAddress::LocalHost);
    }

    QUrl url(const QString &path) const
    {
        return QUrl(u"http://127.0.0.1:%1%2"_s.arg(m_server.serverPort()).arg(path));
    }

private:
    void serve(QTcpSocket *socket)
    {
        // Request bytes build up per socket until the blank line ending the headers arrives; only
        // then is the request answered.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        // The path is the second space-separated word of the request line: "GET /banner.png
        // HTTP/1.1" gives "/banner.png".
        const QString path = QString::fromLatin1(buffer.split(' ').value(1));
        m_buffers.remove(socket);
        // Counted before the lookup, so 404 requests count too.
        ++hits[path];
        const bool found = bodies.contains(path);
        // Unknown paths get a 404 whose body is "not here".
        const QByteArray body = found ? bodies.value(path) : QByteArrayLiteral("not here");
        socket->write(found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n");
        // Content-Length matches the body; after Connection: close the server closes its side.
        socket->write("Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n");
        socket->write(body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    // An entry is removed once a complete request has been read.
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// Collects the answers to requests.
struct Answers
{
    QList<ImageResult> results;

    ImageLoader::Callback collector()
    {
        // Captures this, so the Answers must outlive every request made with the callback.
        return [this](const ImageResult &result) { results.append(result); };
    }
};

// Waits for the answer to a request the loader refuses at once: it comes through the event queue,
// after any answer that was already on its way.
bool queueDrained(ImageLoader &loader)
{
    bool answered = false;
    // An empty address is refused, yet its answer still goes through the event queue, behind
    // answers already posted.
    loader.request(QUrl(), nullptr, [&answered](const ImageResult &) { answered = true; });
    // False if that answer does not come within qWaitFor's default timeout.
    return QTest::qWaitFor([&answered] { return answered; });
}

} // namespace

class TestImageLoader final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // twoColourImage is 4×2, red at (0,0) and blue in column 3, as loadsAFileAddress checks.
        QVERIFY(twoColourImage().save(m_dir.filePath(u"banner.png"_s)));
        QFile garbage(m_dir.filePath(u"garbage.png"_s));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("this is not a picture");
        m_http.bodies.insert(u"/banner.png"_s, pngBytes(twoColourImage()));
        m_http.bodies.insert(u"/garbage.png"_s, QByteArrayLiteral("still not a picture"));

        const QByteArray picture = pngBytes(twoColourImage());
        m_hostile.setRoute(u"/endless.png"_s,
                           {200, QByteArray(64 * 1024, 'x'), TestHttpServer::Mode::Endless});
        // qint64(4) << 30 is 4 GiB.
        m_hostile.setRoute(u"/huge.png"_s,
                           {200, picture, TestHttpServer::Mode::StallHalf, true, qint64(4) << 30});
        m_hostile.setRoute(u"/trickle.png"_s, {200, picture, TestHttpServer::Mode::Trickle, true, -1, 100});
        QVERIFY(PipeWatch::make(m_dir.filePath(u"pipe.png"_s)));
        QFile large(m_dir.filePath(u"large.png"_s));
        QVERIFY(large.open(QIODevice::WriteOnly));
        // One byte over the default size limit.
        QVERIFY(large.resize(ImageLoader::kDefaultMaxBytes + 1));
    }

    void loadsAFileAddress()
    {
        ImageLoader loader;
        Answers answers;
        const QUrl url = QUrl::fromLocalFile(m_dir.filePath(u"banner.png"_s));
        loader.request(url, nullptr, answers.collector());
        QTRY_COMPARE(answers.results.size(), 1);
        const ImageResult &result = answers.results.first();
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.url, url);
        QCOMPARE(result.image.size(), QSize(4, 2));
        QCOMPARE(result.image.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(result.image.pixelColor(3, 1), QColor(Qt::blue));
        QCOMPARE(loader.cached(url).size(), QSize(4, 2));
        QVERIFY(loader.cacheSize() > 0);
    }

    void reportsFailures_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addRow("missing file") << QUrl::fromLocalFile(m_dir.filePath(u"missing.png"_s));
        QTest::addRow("file that is no picture") << QUrl::fromLocalFile(m_dir.filePath(u"garbage.png"_s));
        QTest::addRow("http 404") << m_http.url(u"/missing.png"_s);
        QTest::addRow("http body that is no picture") << m_http.url(u"/garbage.png"_s);
        // Port 1 on the local host, where the row expects no listener.
        QTest::addRow("nobody listening") << QUrl(u"http://127.0.0.1:1/banner.png"_s);
        QTest::addRow("empty address") << QUrl();
        QTest::addRow("relative address") << QUrl(u"banner.png"_s);
        QTest::addRow("other scheme") << QUrl(u"ftp://127.0.0.1/banner.png"_s);
    }

    void reportsFailures()
    {
        QFETCH(QUrl, url);
        ImageLoader loader;
        Answers answers;
        loader.request(url, nullptr, answers.collector());
        QTRY_COMPARE(answers.results.size(), 1);
        // A second answer to the same request would arrive before this one, so the count after it
        // shows exactly one answer.
        QVERIFY(queueDrained(loader));
        QCOMPARE(answers.results.size(), 1);
        const ImageResult &result = answers.results.first();
        QVERIFY(!result.ok());
        QVERIFY(!result.error.isEmpty());
        QVERIFY(result.image.isNull());
        // Failures leave nothing in the cache.
        QCOMPARE(loader.cacheSize(), 0);
        QVERIFY(loader.cached(url).isNull());
    }

    // Whatever the address sends, a picture costs at most its size and time limits, then fails.
    void capsWhatAPictureMayCost_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<int>("timeLimitMs");
        QTest::addColumn<QString>("error");
        const int defaultLimit = int(ImageLoader::kDefaultTimeLimit.count());
        QTest::addRow("endless body")
            << QUrl(m_hostile.url(u"/endless.png"_s)) << defaultLimit << u"larger than"_s;
        QTest::addRow("length announced over the limit")
            << QUrl(m_hostile.url(u"/huge.png"_s)) << defaultLimit << u"larger than"_s;
        // Only this row sets a 500 ms time limit, which the expected error spells as 0.5 s.
        QTest::addRow("trickling past the time limit")
            << QUrl(m_hostile.url(u"/trickle.png"_s)) << 500 << u"did not arrive within 0.5 s"_s;
        QTest::addRow("file over the limit")
            << QUrl::fromLocalFile(m_dir.filePath(u"large.png"_s)) << defaultLimit << u"larger than"_s;
        QTest::addRow("pipe") << QUrl::fromLocalFile(m_dir.filePath(u"pipe.png"_s)) << defaultLimit
                              << u"No picture file"_s;
        // A device file rather than a regular file.
        QTest::addRow("device") << QUrl(u"file:///dev/zero"_s) << defaultLimit << u"No picture file"_s;
    }

    void capsWhatAPictureMayCost()
    {
        QFETCH(QUrl, url);
        QFETCH(int, timeLimitMs);
        QFETCH(QString, error);
        ImageLoader loader;
        loader.setDownloadLimits(ImageLoader::kDefaultMaxBytes, std::chrono::milliseconds(timeLimitMs));
        std::optional<PipeWatch> watch;
        // The watch on the pipe starts before the request, so readerSeen can show whether the
        // loader opened it.
        if (url.isLocalFile() && url.fileName() == u"pipe.png"_s)
            watch.emplace(url.toLocalFile());
        Answers answers;
        loader.request(url, nullptr, answers.collector());
        // A 10 s timeout because the limit rows wait out a download limit.
        QTRY_COMPARE_WITH_TIMEOUT(answers.results.size(), 1, 10000);
        QVERIFY2(!watch || !watch->readerSeen(), "the pipe was opened and waited on");
        const ImageResult &result = answers.results.first();
        QVERIFY(result.image.isNull());
        QVERIFY2(result.error.contains(error), qPrintable(result.error));
        QCOMPARE(loader.cacheSize(), 0);
        // The connection is given up, not left to the server; on a loaded machine the client's
        // network thread may take a while to close it.
        QTRY_COMPARE_WITH_TIMEOUT(m_hostile.openConnections(), 0, 30000);
    }

    void sameAddressFetchedOnce()
    {
        ImageLoader loader;
        Answers answers;
        const QUrl url = m_http.url(u"/banner.png"_s);
        m_http.hits.clear();
        loader.request(url, nullptr, answers.collector());
        // A second request for the same address while the first is still in flight.
        loader.request(url, nullptr, answers.collector());
        QTRY_COMPARE(answers.results.size(), 2);
        // Both answers came from one server hit.
        QCOMPARE(m_http.hits.value(u"/banner.png"_s), 1);
        for (const ImageResult &result : std::as_const(answers.results)) {
            QVERIFY2(result.ok(), qPrintable(result.error));
            QCOMPARE(result.image.pixelColor(3, 0), QColor(Qt::blue));
        }

        // Later requests come from the cache.
        loader.request(url, nullptr, answers.collector());
        QTRY_COMPARE(answers.results.size(), 3);
        QVERIFY(answers.results.last().ok());
        QCOMPARE(m_http.hits.value(u"/banner.png"_s), 1);
    }

    void failureIsNotCachedAndRetried()
    {
        ImageLoader loader;
        Answers answers;
        const QString path = u"/late.png"_s;
        // /late.png has no body yet, so the first request gets a 404.
        loader.request(m_http.url(path), nullptr, answers.collector());
        QTRY_COMPARE(answers.results.size(), 1);
        QVERIFY(!answers.results.first().ok());

        // With the body added, the retry must reach the server again, giving two hits.
        m_http.bodies.insert(path, pngBytes(twoColourImage()));
        loader.request(m_http.url(path), nullptr, answers.collector());
        QTRY_COMPARE(answers.results.size(), 2);
        QVERIFY(answers.results.last().ok());
        QCOMPARE(m_http.hits.value(path), 2);
    }

    void callbackNeverRunsInsideRequest()
    {
        ImageLoader loader;
        Answers answers;
        const QUrl url = QUrl::fromLocalFile(m_dir.filePath(u"banner.png"_s));
        loader.request(url, nullptr, answers.collector());
        QTRY_COMPARE(answers.results.size(), 1);
        QVERIFY(!loader.cached(url).isNull());
        // The image is cached, yet request does not call the callback itself; the answer comes
        // from the event loop.
        loader.request(url, nullptr, answers.collector());
        QCOMPARE(answers.results.size(), 1);
        QTRY_COMPARE(answers.results.size(), 2);
    }

    void goneContextGetsNoCallback()
    {
        ImageLoader loader;
        Answers answers;
        auto context = std::make_unique<QObject>();
        loader.request(m_http.url(u"/banner.png"_s), context.get(), answers.collector());
        loader.request(m_http.url(u"/banner.png"_s), nullptr, answers.collector());
        // Destroying the context before the fetch ends drops its callback; the request with no
        // context still gets its answer.
        context.reset();
        QTRY_COMPARE(answers.results.size(), 1);
        QVERIFY(queueDrained(loader));
        QCOMPARE(answers.results.size(), 1);
    }

    void cacheStaysWithinItsLimit()
    {
        ImageLoader loader;
        const qint64 oneImage = twoColourImage().sizeInBytes();
        // Room for one and a half images, so two cannot both stay.
        loader.setCacheLimit(oneImage + oneImage / 2);
        // Flipped left to right, so pixel (0,0) takes the blue of column 3.
        QImage other = twoColourImage().mirrored(true, false);
        QVERIFY(other.save(m_dir.filePath(u"other.png"_s)));
        const QUrl first = QUrl::fromLocalFile(m_dir.filePath(u"banner.png"_s));
        const QUrl second = QUrl::fromLocalFile(m_dir.filePath(u"other.png"_s));

        Answers answers;
        loader.request(first, nullptr, answers.collector());
        QTRY_COMPARE(answers.results.size(), 1);
        loader.request(second, nullptr, answers.collector());
        QTRY_COMPARE(answers.results.size(), 2);
        QVERIFY(answers.results.at(1).ok());
        QVERIFY(loader.cacheSize() <= loader.cacheLimit());
        // The older picture was evicted to make room for the newer one.
        QVERIFY(loader.cached(first).isNull());
        QCOMPARE(loader.cached(second).pixelColor(0, 0), QColor(Qt::blue));

        // A picture larger than the whole cache is still delivered.
        loader.setCacheLimit(8);
        // A lower limit applies at once: the cache is trimmed before any new request.
        QVERIFY(loader.cacheSize() <= 8);
        loader.request(first, nullptr, answers.collector());
        QTRY_COMPARE(answers.results.size(), 3);
        QVERIFY(answers.results.at(2).ok());
        // The picture alone exceeds the limit, so it is delivered but not cached.
        QVERIFY(loader.cached(first).isNull());
    }

private:
    QTemporaryDir m_dir;
    TinyHttpServer m_http;
    // Serves the misbehaving routes set in initTestCase; capsWhatAPictureMayCost checks that its
    // open connections fall to zero.
    TestHttpServer m_hostile;
};

QTEST_MAIN(TestImageLoader)
#include "tst_image_loader.moc"
