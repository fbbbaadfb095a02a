#include "fixture_images.h"

#include "velnor/ui/image_loader.h"

#include <QBuffer>
#include <QHash>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using velnor::testing::twoColourImage;
using velnor::ui::ImageLoader;
using velnor::ui::ImageResult;

namespace {

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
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
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    QUrl url(const QString &path) const
    {
        return QUrl(u"http://127.0.0.1:%1%2"_s.arg(m_server.serverPort()).arg(path));
    }

private:
    void serve(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QString path = QString::fromLatin1(buffer.split(' ').value(1));
        m_buffers.remove(socket);
        ++hits[path];
        const bool found = bodies.contains(path);
        const QByteArray body = found ? bodies.value(path) : QByteArrayLiteral("not here");
        socket->write(found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n");
        socket->write("Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n");
        socket->write(body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// Collects the answers to requests.
struct Answers
{
    QList<ImageResult> results;

    ImageLoader::Callback collector()
    {
        return [this](const ImageResult &result) { results.append(result); };
    }
};

} // namespace

class TestImageLoader final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(twoColourImage().save(m_dir.filePath(u"banner.png"_s)));
        QFile garbage(m_dir.filePath(u"garbage.png"_s));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("this is not a picture");
        m_http.bodies.insert(u"/banner.png"_s, pngBytes(twoColourImage()));
        m_http.bodies.insert(u"/garbage.png"_s, QByteArrayLiteral("still not a picture"));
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
        QTest::qWait(20);
        QCOMPARE(answers.results.size(), 1);
        const ImageResult &result = answers.results.first();
        QVERIFY(!result.ok());
        QVERIFY(!result.error.isEmpty());
        QVERIFY(result.image.isNull());
        QCOMPARE(loader.cacheSize(), 0);
        QVERIFY(loader.cached(url).isNull());
    }

    void sameAddressFetchedOnce()
    {
        ImageLoader loader;
        Answers answers;
        const QUrl url = m_http.url(u"/banner.png"_s);
        m_http.hits.clear();
        loader.request(url, nullptr, answers.collector());
        loader.request(url, nullptr, answers.collector());
        QTRY_COMPARE(answers.results.size(), 2);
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
        loader.request(m_http.url(path), nullptr, answers.collector());
        QTRY_COMPARE(answers.results.size(), 1);
        QVERIFY(!answers.results.first().ok());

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
        context.reset();
        QTRY_COMPARE(answers.results.size(), 1);
        QTest::qWait(50);
        QCOMPARE(answers.results.size(), 1);
    }

    void cacheStaysWithinItsLimit()
    {
        ImageLoader loader;
        const qint64 oneImage = twoColourImage().sizeInBytes();
        loader.setCacheLimit(oneImage + oneImage / 2);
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
        QVERIFY(loader.cached(first).isNull());
        QCOMPARE(loader.cached(second).pixelColor(0, 0), QColor(Qt::blue));

        // A picture larger than the whole cache is still delivered.
        loader.setCacheLimit(8);
        QVERIFY(loader.cacheSize() <= 8);
        loader.request(first, nullptr, answers.collector());
        QTRY_COMPARE(answers.results.size(), 3);
        QVERIFY(answers.results.at(2).ok());
        QVERIFY(loader.cached(first).isNull());
    }

private:
    QTemporaryDir m_dir;
    TinyHttpServer m_http;
};

QTEST_MAIN(TestImageLoader)
#include "tst_image_loader.moc"
