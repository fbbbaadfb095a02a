/*
 * Tests the PDF reader plugin, mostly through PdfReaderClient download objects, and for release
 * and id handling through its PdfReaderChannel method channel directly. initTestCase points TMPDIR
 * at m_tmp, writes the sample file and sets the local HTTP server's routes. init then builds a
 * fresh engine with only the plugin for each test, so every file the plugin keeps lands in m_tmp.
 * cleanup destroys the engine and then requires m_tmp to be empty. A test that leaves a download
 * unreleased therefore still checks that the engine's end removes its file.
 */
#include "pdf_fixtures.h"
#include "pipe_watch.h"
#include "test_engine.h"
#include "test_http_server.h"

#include <velnor/engine/method_channel.h>
#include <velnor/plugins/pdf_reader.h>
#include <velnor/toolkit/pdf_download.h>
#include <velnor/toolkit/pdf_reader_client.h>

#include <QCborMap>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;
using velnor::testing::PipeWatch;
using velnor::testing::TestHttpServer;
using velnor::toolkit::PdfDownload;

namespace {

// Byte i is 'a' + i mod 26: index 0 is 'a' and index 27 is 'b'. A comparison therefore catches
// shifted or reordered data, not just a wrong length.
QByteArray sampleBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

// The id of a process that has ended.
qint64 endedProcessId()
{
    QProcess process;
    process.start(u"true"_s, {});
    if (!process.waitForStarted())
        return 0;
    // Read while the process may still run; after waitForFinished QProcess reports 0. The function
    // also returns 0 when `true` could not be started.
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}

} // namespace

class TestPdfReaderPlugin final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;    // stands in for the system's temporary folder
    QTemporaryDir m_source; // files the tests download
    // TMPDIR as it was before the tests. An empty value is restored as unset.
    QByteArray m_previousTmp;
    TestHttpServer m_server;
    std::unique_ptr<velnor::testing::TestEngine> m_engine;
    // 300 * 1024 = 307200 bytes, served by the routes and written to notes.pdf.
    const QByteArray m_body = sampleBytes(300 * 1024);

    // Everything in m_tmp, hidden entries included, except . and .. entries.
    QStringList leftovers() const
    {
        return QDir(m_tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    // Each call makes a client on the engine's messenger for this one request and returns the
    // download it starts; the caller owns the result.
    std::unique_ptr<PdfDownload> download(const QString &url) const
    {
        return velnor::toolkit::PdfReaderClient(m_engine->appMessenger()).download(url);
    }

    // Waits up to 20 seconds for the download to leave Running, whether it finished or failed.
    static void waitUntilDone(PdfDownload &download)
    {
        QTRY_VERIFY_WITH_TIMEOUT(download.state() != PdfDownload::State::Running, 20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_previousTmp = qgetenv("TMPDIR");
        // Set before init makes any engine, so every folder the plugin creates lands where
        // leftovers() sees it.
        qputenv("TMPDIR", m_tmp.path().toUtf8());
        QFile file(m_source.filePath(u"notes.pdf"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(m_body);
        file.close();
        m_server.setRoute(u"/notes.pdf"_s, {200, m_body, TestHttpServer::Mode::Complete});
        m_server.setRoute(u"/unsized.pdf"_s, {200, m_body, TestHttpServer::Mode::NoLength});
        // 404 and 500 with small bodies, matching the not-found and http-error rows of
        // reportsFailures.
        m_server.setRoute(u"/gone.pdf"_s, {404, "not here", TestHttpServer::Mode::Complete});
        m_server.setRoute(u"/broken.pdf"_s, {500, "oops", TestHttpServer::Mode::Complete});
        m_server.setRoute(u"/dropped.pdf"_s, {200, m_body, TestHttpServer::Mode::DropHalf});
        m_server.setRoute(u"/stalled.pdf"_s, {200, m_body, TestHttpServer::Mode::StallHalf});
        m_server.setRoute(u"/stalled-unsized.pdf"_s, {200, m_body, TestHttpServer::Mode::StallHalf, false});
        // Far over any size a document may have, with a little of the body sent at once.
        m_server.setRoute(u"/huge.pdf"_s,
                          {200, m_body, TestHttpServer::Mode::StallHalf, true, qint64(4) << 30});
        // 5 bytes a second, and 2.5 KB a second: below and above the rate a download must keep.
        m_server.setRoute(u"/trickle.pdf"_s, {200, m_body, TestHttpServer::Mode::Trickle, true, -1, 200, 1});
        m_server.setRoute(u"/slow.pdf"_s,
                          {200, m_body.left(96 * 1024), TestHttpServer::Mode::Trickle, true, -1, 400, 1024});
    }

    void cleanupTestCase()
    {
        if (m_previousTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_previousTmp);
    }

    void init()
    {
        m_engine = std::make_unique<velnor::testing::TestEngine>(
            std::initializer_list<velnor::testing::TestEngine::Registration>{
                {"PdfReaderPlugin", &PdfReaderPluginRegisterWithRegistrar}});
    }

    // Whatever a test left behind goes with the engine.
    void cleanup()
    {
        m_engine.reset();
        // The engine goes first, so anything still open is released before the folder must be
        // empty.
        QCOMPARE(leftovers(), QStringList());
    }

    void fetchesTheDocument_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("sizeKnown");
        QTest::newRow("file address") << velnor::testing::fileUrl(m_source.filePath(u"notes.pdf"_s)) << true;
        QTest::newRow("http with its length") << m_server.url(u"/notes.pdf"_s) << true;
        QTest::newRow("http without a length") << m_server.url(u"/unsized.pdf"_s) << false;
    }

    void fetchesTheDocument()
    {
        QFETCH(QString, url);
        QFETCH(bool, sizeKnown);
        auto fetch = download(url);
        QSignalSpy progress(fetch.get(), &PdfDownload::progress);
        waitUntilDone(*fetch);
        QCOMPARE(fetch->state(), PdfDownload::State::Finished);

        QVERIFY2(fetch->filePath().startsWith(m_tmp.path() + u'/'), qPrintable(fetch->filePath()));
        QFile file(fetch->filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), m_body);
        // The folder holding the file must not be readable by other users. Only the ReadOther bit
        // is compared.
        QCOMPARE(QFileInfo(QFileInfo(fetch->filePath()).path()).permissions() & QFile::ReadOther,
                 QFile::Permissions());

        // Counted up to the whole; the size unknown (-1) until the end when nobody announced it.
        QVERIFY(!progress.isEmpty());
        // Starts at -1 so a first event reporting 0 bytes still passes the non-decreasing check.
        qint64 previous = -1;
        for (qsizetype i = 0; i < progress.size(); ++i) {
            const qint64 received = progress.at(i).at(0).toLongLong();
            const qint64 total = progress.at(i).at(1).toLongLong();
            QVERIFY(received >= previous);
            previous = received;
            // On the unsized route every event but the last reports -1; the last one, like every
            // event on sized routes, reports 307200.
            QCOMPARE(total, sizeKnown || i == progress.size() - 1 ? m_body.size() : -1);
        }
        // The last report must equal the full 307200 bytes.
        QCOMPARE(previous, m_body.size());
    }

    void reportsFailures_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("code");
        // Failures that are not an HTTP response report status 0; only the server's answers carry
        // 404 or 500.
        QTest::addColumn<int>("status");
        QTest::newRow("placeholder #") << u"#"_s << u"unsupported-address"_s << 0;
        QTest::newRow("empty") << QString() << u"unsupported-address"_s << 0;
        QTest::newRow("ftp") << u"ftp://127.0.0.1/notes.pdf"_s << u"unsupported-address"_s << 0;
        // A plain path without a file: scheme is refused like an unsupported scheme.
        QTest::newRow("bare path") << m_source.filePath(u"notes.pdf"_s) << u"unsupported-address"_s << 0;
        QTest::newRow("missing file")
            << velnor::testing::fileUrl(m_source.filePath(u"none.pdf"_s)) << u"not-found"_s << 0;
        QTest::newRow("404") << m_server.url(u"/gone.pdf"_s) << u"not-found"_s << 404;
        QTest::newRow("500") << m_server.url(u"/broken.pdf"_s) << u"http-error"_s << 500;
        // The body is cut off partway, so the failure comes from the lost connection, not from an
        // HTTP status.
        QTest::newRow("dropped connection") << m_server.url(u"/dropped.pdf"_s) << u"connection-lost"_s << 0;
    }

    void reportsFailures()
    {
        QFETCH(QString, url);
        QFETCH(QString, code);
        QFETCH(int, status);
        auto fetch = download(url);
        waitUntilDone(*fetch);
        QCOMPARE(fetch->state(), PdfDownload::State::Failed);
        QCOMPARE(fetch->errorCode(), code);
        QVERIFY(!fetch->errorMessage().isEmpty());
        QCOMPARE(fetch->httpStatus(), status);
        // Nothing of a failed download is kept, even before it is released.
        QTRY_COMPARE(leftovers(), QStringList());
    }

    // A pipe would block the thread that opens it until a writer comes, a device may never end: only
    // regular files are read, anything else fails at once without being opened.
    void readsOnlyRegularFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("pipe");
        const QString pipe = m_source.filePath(u"pipe.pdf"_s);
        const QString link = m_source.filePath(u"link-to-pipe.pdf"_s);
        // The pipe and its link are made only when absent, so running the data function again does
        // not fail on files that already exist.
        if (!QFileInfo::exists(pipe)) {
            QVERIFY(PipeWatch::make(pipe));
            QVERIFY(QFile::link(pipe, link));
        }
        QTest::newRow("pipe") << pipe << true;
        QTest::newRow("link to a pipe") << link << true;
        QTest::newRow("device") << u"/dev/zero"_s << false;
        QTest::newRow("folder") << m_source.path() << false;
    }

    void readsOnlyRegularFiles()
    {
        QFETCH(QString, path);
        QFETCH(bool, pipe);
        std::optional<PipeWatch> watch;
        // A watch is kept only for pipe rows; for the device and the folder there is no reader to
        // detect.
        if (pipe)
            watch.emplace(path);
        auto fetch = download(velnor::testing::fileUrl(path));
        QSignalSpy progress(fetch.get(), &PdfDownload::progress);
        waitUntilDone(*fetch);
        // Checked after the download has ended, so an open that had blocked would have been seen
        // by then.
        QVERIFY2(!watch || !watch->readerSeen(), "the pipe was opened and waited on");
        QCOMPARE(fetch->state(), PdfDownload::State::Failed);
        QCOMPARE(fetch->errorCode(), u"not-found"_s);
        // No progress at all: the failure comes before any byte is read.
        QVERIFY(progress.isEmpty());
        QTRY_COMPARE(leftovers(), QStringList());
    }

    // The announced length alone is enough to refuse: no byte of the body is taken, nothing kept.
    void refusesAnAnnouncedOversizeBody()
    {
        auto fetch = download(m_server.url(u"/huge.pdf"_s));
        QSignalSpy progress(fetch.get(), &PdfDownload::progress);
        waitUntilDone(*fetch);
        QCOMPARE(fetch->state(), PdfDownload::State::Failed);
        QCOMPARE(fetch->errorCode(), u"too-large"_s);
        // Every progress event, if any, must report 0 received bytes, even though the route sends
        // part of its body at once.
        for (const QList<QVariant> &event : progress)
            QCOMPARE(event.at(0).toLongLong(), 0);
        QTRY_COMPARE(leftovers(), QStringList());
        // The connection must also be closed, not left open at the stall.
        QTRY_COMPARE(m_server.openConnections(), 0);
    }

    // Both run at once for one window: the trickle is given up and says why, the slow one arrives.
    void givesUpBelowTheRateFloor()
    {
        auto trickle = download(m_server.url(u"/trickle.pdf"_s));
        auto slow = download(m_server.url(u"/slow.pdf"_s));
        // 45 seconds leaves room for the 30-second window named in the message.
        QTRY_VERIFY_WITH_TIMEOUT(trickle->state() != PdfDownload::State::Running, 45000);
        QCOMPARE(trickle->errorCode(), u"too-slow"_s);
        QVERIFY2(trickle->errorMessage().contains(u"1 KB a second over 30 seconds"_s),
                 qPrintable(trickle->errorMessage()));
        QTRY_VERIFY_WITH_TIMEOUT(slow->state() != PdfDownload::State::Running, 30000);
        QCOMPARE(slow->state(), PdfDownload::State::Finished);
        // Both are released before the check, since a finished download keeps its file until
        // released.
        trickle.reset();
        slow.reset();
        QTRY_COMPARE(leftovers(), QStringList());
    }

    // Folders of a process that has ended are removed when the plugin next starts; anything that may
    // still be in use, or is not a folder of ours, is left alone.
    void removesFoldersLeftByAKilledApp_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("link");
        QTest::addColumn<bool>("removed");
        // Pid of a `true` run that has already exited. The rows use it for an ended process, and
        // the parent's and this process's pids for running ones.
        const QString ended = QString::number(endedProcessId());
        QTest::newRow("of an ended process") << u"velnor-document-%1-a1B2c3"_s.arg(ended) << false << true;
        QTest::newRow("of a running process")
            << u"velnor-document-%1-a1B2c3"_s.arg(::getppid()) << false << false;
        QTest::newRow("of this process")
            << u"velnor-document-%1-a1B2c3"_s.arg(QCoreApplication::applicationPid()) << false << false;
        // Named for the ended process but a link to elsewhere: neither the link nor the file in
        // its target may be removed.
        QTest::newRow("a link named like one") << u"velnor-document-%1-a1B2c3"_s.arg(ended) << true << false;
        // Without a pid in the name, the folder is expected to be left alone.
        QTest::newRow("no process named") << u"velnor-document-a1B2c3"_s << false << false;
    }

    void removesFoldersLeftByAKilledApp()
    {
        QFETCH(QString, name);
        QFETCH(bool, link);
        QFETCH(bool, removed);
        // The engine goes first, so the folder is in place before the plugin starts again in
        // init().
        m_engine.reset();
        QTemporaryDir elsewhere;
        const QString folder = m_tmp.filePath(name);
        const QString inside = (link ? elsewhere.path() : folder) + u"/document.pdf"_s;
        // Removes whatever is left when the test ends, before cleanup() checks m_tmp. For a link
        // only the link is removed, not its target.
        const auto removeIt =
            qScopeGuard([&] { link ? QFile::remove(folder) : QDir(folder).removeRecursively(); });
        QVERIFY(link ? QFile::link(elsewhere.path(), folder) : QDir().mkdir(folder));
        QFile file(inside);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        // Restarting the engine is what makes the plugin sweep left folders.
        init();
        QCOMPARE(QFileInfo::exists(folder), !removed);
        // A kept folder or link must still hold its file; only a removed folder may lose it.
        QVERIFY(QFile::exists(inside) || removed);
    }

    void unreachableServerFails()
    {
        // Listens on a free local port and releases it when the probe goes out of scope, so the
        // address points at a port with nothing listening.
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closedPort = probe.serverPort();
        }
        auto fetch = download(u"http://127.0.0.1:%1/notes.pdf"_s.arg(closedPort));
        waitUntilDone(*fetch);
        QCOMPARE(fetch->errorCode(), u"connection-failed"_s);
    }

    // What has arrived is reported before the rest comes.
    void reportsProgressOnTheWay_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("total");
        // The stalled routes send half the body, 153600 bytes, and then stop. Progress must report
        // exactly that while the download is still Running.
        QTest::newRow("size known") << u"/stalled.pdf"_s << qint64(m_body.size());
        QTest::newRow("size unknown") << u"/stalled-unsized.pdf"_s << qint64(-1);
    }

    void reportsProgressOnTheWay()
    {
        QFETCH(QString, path);
        QFETCH(qint64, total);
        auto fetch = download(m_server.url(path));
        QSignalSpy progress(fetch.get(), &PdfDownload::progress);
        QTRY_VERIFY_WITH_TIMEOUT(
            !progress.isEmpty() && progress.last().at(0).toLongLong() == m_body.size() / 2, 10000);
        QCOMPARE(progress.last().at(1).toLongLong(), total);
        QCOMPARE(fetch->state(), PdfDownload::State::Running);
    }

    void releasingRemovesTheFile()
    {
        auto fetch = download(m_server.url(u"/notes.pdf"_s));
        waitUntilDone(*fetch);
        const QString path = fetch->filePath();
        QVERIFY(QFile::exists(path));
        fetch.reset();
        QTRY_VERIFY(!QFile::exists(path));
        QCOMPARE(leftovers(), QStringList());
    }

    // Released halfway: the transfer stops, the caller hears "cancelled", nothing stays on disk.
    void releasingARunningDownloadCancelsIt()
    {
        // Uses the channel directly so the download's reply can be seen apart from any PdfDownload
        // object.
        const velnor::engine::MethodChannel channel(m_engine->appMessenger(), u"PdfReaderChannel"_s);
        std::optional<velnor::engine::Reply> reply;
        const int requestsBefore = m_server.requestCount();
        channel.invokeMethod(u"download"_s,
                             QCborMap{{u"id"_s, 4242}, {u"url"_s, m_server.url(u"/stalled.pdf"_s)}},
                             [&reply](velnor::engine::Reply r) { reply = std::move(r); });
        // Waits until the server got the request and the plugin made its one entry in m_tmp. No
        // reply yet means the download is still going.
        QTRY_COMPARE(m_server.requestCount(), requestsBefore + 1);
        QTRY_COMPARE(leftovers().size(), 1);
        QVERIFY(!reply);

        // The release's own reply is ignored; what is checked is the download request's reply.
        channel.invokeMethod(u"release"_s, QCborMap{{u"id"_s, 4242}}, [](velnor::engine::Reply) {});
        QTRY_VERIFY(reply.has_value());
        QVERIFY(std::holds_alternative<velnor::engine::MethodError>(*reply));
        QCOMPARE(std::get<velnor::engine::MethodError>(*reply).code, u"cancelled"_s);
        // Not QTRY: the file must already be gone when the cancelled reply arrives.
        QCOMPARE(leftovers(), QStringList());
        QTRY_COMPARE(m_server.openConnections(), 0);
    }

    void refusesAnIdInUse()
    {
        const velnor::engine::MethodChannel channel(m_engine->appMessenger(), u"PdfReaderChannel"_s);
        std::optional<velnor::engine::Reply> second;
        channel.invokeMethod(u"download"_s,
                             QCborMap{{u"id"_s, 7}, {u"url"_s, m_server.url(u"/stalled.pdf"_s)}},
                             [](velnor::engine::Reply) {});
        // Same id 7 while the first download is still stalled, so this request must be refused
        // with invalid-argument.
        channel.invokeMethod(u"download"_s, QCborMap{{u"id"_s, 7}, {u"url"_s, m_server.url(u"/notes.pdf"_s)}},
                             [&second](velnor::engine::Reply r) { second = std::move(r); });
        QTRY_VERIFY(second.has_value());
        QCOMPARE(std::get<velnor::engine::MethodError>(*second).code, u"invalid-argument"_s);
        // The first download is still running and is left for cleanup(): the engine going must
        // remove it.
        QTRY_COMPARE(leftovers().size(), 1);
    }
};

QTEST_MAIN(TestPdfReaderPlugin)
#include "tst_pdf_reader_plugin.moc"
