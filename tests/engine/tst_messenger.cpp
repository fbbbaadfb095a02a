/*
 * Exercises method and event channels over one headless engine per test. init creates an engine
 * with no view and runs it, and cleanup destroys it. host() and app() return the engine's two
 * messengers, so a channel named on one side is answered by its twin on the other. The cases cover
 * CBOR round trips of every value kind, replies from worker threads arriving once on the UI
 * thread, and the error codes for unanswered, unhandled, malformed and unknown calls. They also
 * cover the awaitable call that returns or throws ChannelError, in-order event streams that stop
 * at their end, and the timestamp codec.
 */
#include "ui_engine.h"
#include "velnor/engine/event_channel.h"
#include "velnor/engine/method_channel.h"

#include <QCborArray>
#include <QCborMap>
#include <QTest>
#include <QThread>

#include <thread>

using namespace velnor::engine;

// Needed so QCborValue can be used as a QTest data column type.
Q_DECLARE_METATYPE(QCborValue)

// Both sides of one running engine without a view.
class TestMessenger : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void everyValueKindRoundTrips_data();
    void everyValueKindRoundTrips();
    void replyFromAnotherThreadArrivesOnceOnTheUiThread();
    void unansweredCallGetsAnError();
    void callWithoutHandlerFails();
    void malformedMessageIsAnsweredWithAnError_data();
    void malformedMessageIsAnsweredWithAnError();
    void unknownMethodIsNotImplemented();
    void awaitableCallGivesValueOrThrows();
    void eventStreamDeliversInOrderUntilItEnds();
    void timestampCodec_data();
    void timestampCodec();

private:
    UiEngineRef m_engine = nullptr;
    UiMessengerRef host() const { return UiEngineMessenger(m_engine); }
    UiMessengerRef app() const { return UiEngineAppMessenger(m_engine); }
};

void TestMessenger::init()
{
    // Every argument is null or zero, so the engine has no view or project; RunHeadless must
    // succeed or the test body never runs.
    m_engine = UiEngineCreate(nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    QVERIFY(UiEngineRunHeadless(m_engine));
}

void TestMessenger::cleanup()
{
    // Each test gets a fresh engine, so channels from one test never answer another's.
    UiEngineDestroy(m_engine);
    m_engine = nullptr;
}

void TestMessenger::everyValueKindRoundTrips_data()
{
    QTest::addColumn<QCborValue>("value");
    QTest::newRow("null") << QCborValue(nullptr);
    QTest::newRow("false") << QCborValue(false);
    QTest::newRow("true") << QCborValue(true);
    QTest::newRow("zero") << QCborValue(0);
    // The int64 extremes must come back unchanged, with no narrowing or conversion to double.
    QTest::newRow("int64 max") << QCborValue(std::numeric_limits<qint64>::max());
    QTest::newRow("int64 min") << QCborValue(std::numeric_limits<qint64>::min());
    QTest::newRow("double") << QCborValue(3.25);
    QTest::newRow("string") << QCborValue(QStringLiteral("Grüße 📚"));
    QTest::newRow("empty string") << QCborValue(QString());
    // Includes a zero byte and 0xff, so the bytes must not be handled as a C string or as text.
    QTest::newRow("bytes") << QCborValue(QByteArray("\x00\x01\xff", 3));
    QTest::newRow("array") << QCborValue(QCborArray{1, QStringLiteral("two"), 3.5, QCborValue(nullptr)});
    QCborMap map;
    map.insert(QStringLiteral("nested"), QCborArray{QCborMap{{QStringLiteral("k"), true}}});
    // A tagged timestamp nested inside a map checks that the tag survives nesting.
    map.insert(QStringLiteral("when"), encodeTimestamp({1714557600, 123456789}));
    QTest::newRow("map") << QCborValue(map);
    // Negative seconds with the largest nanosecond value.
    QTest::newRow("timestamp") << encodeTimestamp({-1, 999999999});
}

void TestMessenger::everyValueKindRoundTrips()
{
    QFETCH(QCborValue, value);
    MethodChannel served(host(), QStringLiteral("echo"));
    // The handler returns the arguments unchanged, so the reply must equal the value that was
    // sent.
    served.setMethodCallHandler(
        [](const MethodCall &call, MethodResult result) { result.success(call.arguments); });
    MethodChannel caller(app(), QStringLiteral("echo"));
    std::optional<Reply> reply;
    caller.invokeMethod(QStringLiteral("echo"), value, [&](Reply r) { reply = std::move(r); });
    QTRY_VERIFY(reply.has_value());
    // A Reply holds either a value or a MethodError; an error here would fail this check.
    QVERIFY(std::holds_alternative<QCborValue>(*reply));
    QCOMPARE(std::get<QCborValue>(*reply), value);
}

void TestMessenger::replyFromAnotherThreadArrivesOnceOnTheUiThread()
{
    MethodChannel served(host(), QStringLiteral("worker"));
    std::thread worker;
    served.setMethodCallHandler([&](const MethodCall &, MethodResult result) {
        // The worker gets its own copy of the result and answers three times from off the UI
        // thread; only the first answer may reach the caller.
        worker = std::thread([result] {
            result.success(1);
            result.success(2); // a second answer is dropped
            result.error(QStringLiteral("late"), QStringLiteral("too late"));
        });
    });
    MethodChannel caller(app(), QStringLiteral("worker"));
    int replies = 0;
    QThread *replyThread = nullptr;
    QCborValue value;
    caller.invokeMethod(QStringLiteral("go"), {}, [&](Reply r) {
        ++replies;
        replyThread = QThread::currentThread();
        value = std::get<QCborValue>(r);
    });
    QTRY_COMPARE(replies, 1);
    // Joining ensures all three answers have been issued before the probe is sent.
    worker.join();
    // Answered only once the worker's later answers, had any been let through, have arrived.
    bool probed = false;
    // An empty send to a channel with no handler; its reply callback only raises the flag,
    // whatever the answer.
    UiMessengerSend(
        host(), "nobody", nullptr, 0,
        [](const uint8_t *, size_t, void *flag) { *static_cast<bool *>(flag) = true; }, &probed);
    QTRY_VERIFY(probed);
    QCOMPARE(replies, 1);
    // The callback must run on the test's thread even though success was called on the worker.
    QCOMPARE(replyThread, QThread::currentThread());
    QCOMPARE(value, QCborValue(1));
}

void TestMessenger::unansweredCallGetsAnError()
{
    MethodChannel served(host(), QStringLiteral("drops"));
    // The handler returns without answering; the caller must still get a reply, with code
    // kNoAnswer.
    served.setMethodCallHandler([](const MethodCall &, MethodResult) {});
    MethodChannel caller(app(), QStringLiteral("drops"));
    std::optional<Reply> reply;
    caller.invokeMethod(QStringLiteral("x"), {}, [&](Reply r) { reply = std::move(r); });
    QTRY_VERIFY(reply.has_value());
    QCOMPARE(std::get<MethodError>(*reply).code, QString::fromLatin1(kNoAnswer));
}

void TestMessenger::callWithoutHandlerFails()
{
    MethodChannel caller(app(), QStringLiteral("nobody"));
    std::optional<Reply> reply;
    caller.invokeMethod(QStringLiteral("x"), {}, [&](Reply r) { reply = std::move(r); });
    QTRY_VERIFY(reply.has_value());
    const auto &error = std::get<MethodError>(*reply);
    QCOMPARE(error.code, QString::fromLatin1(kNoHandler));
    // The error message names the channel that had no handler.
    QVERIFY(error.message.contains(QStringLiteral("nobody")));
}

void TestMessenger::malformedMessageIsAnsweredWithAnError_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Every row is bytes that cannot be read as a method call.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("garbage") << QByteArray("\xff\xfe\x00garbage", 10);
    QTest::newRow("truncated map") << QByteArray("\xa2\x66method", 8);
    QTest::newRow("not a map") << QCborValue(42).toCbor();
    QTest::newRow("method not text") << QCborMap{{QStringLiteral("method"), 5}}.toCborValue().toCbor();
}

void TestMessenger::malformedMessageIsAnsweredWithAnError()
{
    QFETCH(QByteArray, bytes);
    bool handlerRan = false;
    MethodChannel served(host(), QStringLiteral("strict"));
    served.setMethodCallHandler([&](const MethodCall &, MethodResult result) {
        handlerRan = true;
        result.success();
    });
    std::optional<QByteArray> raw;
    // A raw send skips the channel's encoding, so the bad bytes reach the served channel
    // unchanged.
    UiMessengerSend(
        app(), "strict", reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()),
        [](const uint8_t *data, size_t size, void *user) {
            *static_cast<std::optional<QByteArray> *>(user) =
                QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
        },
        &raw);
    QTRY_VERIFY(raw.has_value());
    // The channel answers malformed input itself and never calls the handler.
    QVERIFY(!handlerRan);
    // decodeReply turns the raw reply bytes into a Reply so the error code can be read.
    const Reply reply = decodeReply(*raw);
    QCOMPARE(std::get<MethodError>(reply).code, QString::fromLatin1(kMalformedMessage));
}

void TestMessenger::unknownMethodIsNotImplemented()
{
    MethodChannel served(host(), QStringLiteral("plugin"));
    served.setMethodCallHandler(
        [](const MethodCall &call, MethodResult result) { result.notImplemented(call.method); });
    MethodChannel caller(app(), QStringLiteral("plugin"));
    std::optional<Reply> reply;
    caller.invokeMethod(QStringLiteral("fly"), {}, [&](Reply r) { reply = std::move(r); });
    QTRY_VERIFY(reply.has_value());
    QCOMPARE(std::get<MethodError>(*reply).code, QString::fromLatin1(kNotImplemented));
}

namespace {
// Sends 7 to "ok", which the handler multiplies to 42, then calls "fail", whose error is thrown as
// ChannelError; the caller must keep the pointed-to values alive until done is set.
QCoro::Task<> callTwice(const MethodChannel &caller, QCborValue *value, QString *errorCode, bool *done)
{
    auto ok = caller.call(QStringLiteral("ok"), QCborValue(7));
    *value = co_await std::move(ok);
    try {
        auto failing = caller.call(QStringLiteral("fail"));
        co_await std::move(failing);
    } catch (const ChannelError &error) {
        *errorCode = error.error().code;
    }
    *done = true;
}
} // namespace

void TestMessenger::awaitableCallGivesValueOrThrows()
{
    MethodChannel served(host(), QStringLiteral("await"));
    served.setMethodCallHandler([](const MethodCall &call, MethodResult result) {
        if (call.method == QLatin1String("ok"))
            result.success(call.arguments.toInteger() * 6);
        else
            result.error(QStringLiteral("permission-denied"), QStringLiteral("No."));
    });
    MethodChannel caller(app(), QStringLiteral("await"));
    QCborValue value;
    QString code;
    bool done = false;
    // The returned task is not awaited; the test waits for done to know the coroutine finished.
    callTwice(caller, &value, &code, &done);
    QTRY_VERIFY(done);
    QCOMPARE(value, QCborValue(42));
    QCOMPARE(code, QStringLiteral("permission-denied"));
}

void TestMessenger::eventStreamDeliversInOrderUntilItEnds()
{
    EventChannel served(host(), QStringLiteral("events"));
    std::optional<EventSink> sink;
    // Storing the sink and returning an empty optional starts the stream without error; the cancel
    // handler does nothing.
    served.setStreamHandler(
        [&](const QCborValue &, EventSink s) {
            sink = s;
            return std::optional<MethodError>();
        },
        [](const QCborValue &) {});
    EventChannel listener(app(), QStringLiteral("events"));
    QList<QCborValue> events;
    bool ended = false;
    listener.listen(
        {}, [&](const Reply &r) { events.append(std::get<QCborValue>(r)); }, [&] { ended = true; });
    QTRY_VERIFY(sink.has_value());
    // A copy of the sink is used from another thread; the value sent after endOfStream must not
    // arrive.
    std::thread([s = *sink] {
        s.success(1);
        s.success(2);
        s.endOfStream();
        s.success(3); // after the end: dropped
    }).join();
    QTRY_VERIFY(ended);
    // Only the two values sent before the end arrive, in the order they were sent.
    QCOMPARE(events, (QList<QCborValue>{QCborValue(1), QCborValue(2)}));
}

void TestMessenger::timestampCodec_data()
{
    QTest::addColumn<QCborValue>("value");
    QTest::addColumn<bool>("valid");
    QTest::newRow("epoch") << encodeTimestamp({0, 0}) << true;
    QTest::newRow("nanos") << encodeTimestamp({1714557600, 999999999}) << true;
    // The rejected rows are an untagged map, a different tag, nanoseconds of 1000000000 (one past
    // the largest valid value), and an ISO date in text.
    QTest::newRow("untagged map") << QCborValue(QCborMap{{1, 5}}) << false;
    QTest::newRow("other tag") << QCborValue(QCborTag(1), 5) << false;
    QTest::newRow("nanos out of range")
        << QCborValue(QCborTag(kTimestampTag), QCborMap{{1, 5}, {-9, 1000000000}}) << false;
    QTest::newRow("text is not a timestamp") << QCborValue(QStringLiteral("2024-05-01T10:00:00Z")) << false;
}

void TestMessenger::timestampCodec()
{
    QFETCH(QCborValue, value);
    QFETCH(bool, valid);
    const auto decoded = decodeTimestamp(value);
    QCOMPARE(decoded.has_value(), valid);
    // A valid value must encode back to identical CBOR, so decoding loses nothing.
    if (valid)
        QCOMPARE(encodeTimestamp(*decoded), value);
}

QTEST_MAIN(TestMessenger)
#include "tst_messenger.moc"
