// The real velnor_windows.exe under Wine (one private prefix for all cases, Xvfb for the display),
// beside test builds of the engine and plugin libraries that record what the host asks of them.
#include "wine_session.h"

#include <QRect>
#include <QTest>

#include <memory>

// Registers the enum so that arguments_data can use it as a QTest data column.
Q_DECLARE_METATYPE(WineSession::Program)

namespace {

// Builds an environment from only the listed pairs, which are the extra variables a run is given.
QProcessEnvironment environment(std::initializer_list<std::pair<const char *, QString>> entries)
{
    QProcessEnvironment result;
    for (const auto &[key, value] : entries)
        result.insert(QString::fromLatin1(key), value);
    return result;
}

// Reads "left,top,right,bottom" and treats right and bottom as exclusive, because QRect's corner
// constructor takes inclusive corners. For example, "10,10,1290,730" gives QRect(10, 10, 1280,
// 720). Any count of parts other than four gives a null QRect, which then compares unequal to any
// expected rectangle.
QRect rect(const QString &text)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 4)
        return {};
    return QRect(QPoint(parts[0].toInt(), parts[1].toInt()),
                 QPoint(parts[2].toInt() - 1, parts[3].toInt() - 1));
}

// Text fields in the log are hex of UTF-8, so expected text is encoded the same way before it is
// compared.
QString hexOf(const QByteArray &utf8)
{
    return QString::fromLatin1(utf8.toHex());
}

} // namespace

class WindowsHostTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void engineProject();
    void arguments_data();
    void arguments();
    void dpiScaling_data();
    void dpiScaling();
    void refusedViewControllerExitsWithOne();
    void closingDestroysEngineBeforeQuit();
    void pluginsRegisterInOrder();
    void consumedMessages_data();
    void consumedMessages();
    void theme_data();
    void theme();
    void showGate_data();
    void showGate();
    void frameChannelAnswersErrors();
    void customFrame();
    void windowObject();

private:
    // Started once in initTestCase and shared by every case, so all runs use the one Wine prefix.
    std::unique_ptr<WineSession> m_wine;
    HostRun m_plain; // one ordinary run that several cases read
};

void WindowsHostTest::initTestCase()
{
    // If Wine cannot start, the error text becomes the failure message, and QTest then runs none
    // of the cases.
    m_wine = std::make_unique<WineSession>();
    QString error;
    QVERIFY2(m_wine->start(&error), qPrintable(error));
    // With the theme value absent, the plain run should log no dark-mode call, just as the
    // "missing" row of theme expects.
    QVERIFY(m_wine->setAppsUseLightTheme(std::nullopt));
    // Several cases read this one log instead of starting their own run, so a bad plain run makes
    // all of them fail.
    m_plain = m_wine->run({});
    VELNOR_COMPARE_EXIT(m_plain, 0);
}

void WindowsHostTest::engineProject()
{
    // The project paths are logged as hex, so bytes() turns them back into the exact
    // backslash-separated paths the host passed.
    const QString create = m_plain.line(QStringLiteral("UiEngineCreate"));
    QVERIFY(!create.isEmpty());
    QCOMPARE(HostRun::bytes(create, QStringLiteral("assets")), QByteArray("data\\ui_assets"));
    QCOMPARE(HostRun::bytes(create, QStringLiteral("icu")), QByteArray("data\\icudtl.dat"));
    QCOMPARE(HostRun::bytes(create, QStringLiteral("app")), QByteArray("data\\app.so"));
    QCOMPARE(HostRun::field(create, QStringLiteral("entry")), QString());
    // The plain run had no arguments, so the host reports zero of them and a null argument list.
    QCOMPARE(HostRun::field(create, QStringLiteral("argc")), QStringLiteral("0"));
    QCOMPARE(HostRun::field(create, QStringLiteral("argv-null")), QStringLiteral("1"));
    // No console and no debugger: the program opens no console of its own.
    QCOMPARE(m_plain.indexOf(QStringLiteral("UiResyncStdStreams")), -1);
}

// Expected values are the UTF-8 bytes of each argument. An empty argument still takes a slot and
// is counted in argc.
void WindowsHostTest::arguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<WineSession::Program>("program");
    QTest::addColumn<QList<QByteArray>>("expected");

    QTest::newRow("plain, quoted with a blank, empty")
        << QStringList{QStringLiteral("a"), QStringLiteral("b c"), QString()} << WineSession::Program::Host
        << QList<QByteArray>{"a", "b c", ""};
    // These cover two-, three- and four-byte UTF-8 sequences, each kept as one argument.
    QTest::newRow("outside ASCII") << QStringList{QStringLiteral("é"), QStringLiteral("日本"),
                                                  QStringLiteral("🙂")}
                                   << WineSession::Program::Host
                                   << QList<QByteArray>{"\xc3\xa9", "\xe6\x97\xa5\xe6\x9c\xac",
                                                        "\xf0\x9f\x99\x82"};
    // The launcher passes the command line on unchanged except for the surrogate.
    QTest::newRow("unpaired surrogate keeps its place")
        << QStringList{QStringLiteral("x"), QStringLiteral("\\uD800"), QStringLiteral("y")}
        << WineSession::Program::Launcher << QList<QByteArray>{"x", "", "y"};
}

void WindowsHostTest::arguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(WineSession::Program, program);
    QFETCH(QList<QByteArray>, expected);

    const HostRun run = m_wine->run(arguments, {}, program);
    VELNOR_COMPARE_EXIT(run, 0);
    const QString create = run.line(QStringLiteral("UiEngineCreate"));
    QCOMPARE(HostRun::field(create, QStringLiteral("argc")).toInt(), expected.size());
    QList<QByteArray> received;
    // Each "argument " line carries the hex value as its third space-separated word. The lines are
    // read in log order, so the comparison checks argument order as well as content.
    for (const QString &line : run.lines(QStringLiteral("argument ")))
        received << QByteArray::fromHex(line.section(u' ', 2, 2).toLatin1());
    QCOMPARE(received, expected);
}

void WindowsHostTest::dpiScaling_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QRect>("window");
    // Each row is the 96-dpi rectangle scaled by dpi/96, with the origin truncated. 120 gives
    // 1.25, so 10 becomes 12 (from 12.5) and 1280 × 720 becomes 1600 × 900; 168 gives 1.75, so the
    // origin is 17 (from 17.5).
    QTest::newRow("96") << 96 << QRect(10, 10, 1280, 720);
    QTest::newRow("120") << 120 << QRect(12, 12, 1600, 900);
    QTest::newRow("144") << 144 << QRect(15, 15, 1920, 1080);
    QTest::newRow("168") << 168 << QRect(17, 17, 2240, 1260);
    QTest::newRow("192") << 192 << QRect(20, 20, 2560, 1440);
}

void WindowsHostTest::dpiScaling()
{
    QFETCH(int, dpi);
    QFETCH(QRect, window);

    const HostRun run = m_wine->run({}, environment({{"VELNOR_TEST_ENGINE_DPI", QString::number(dpi)}}));
    VELNOR_COMPARE_EXIT(run, 0);
    // The DPI of the monitor at the unscaled origin, asked once, before the window exists.
    QCOMPARE(run.lines(QStringLiteral("UiMonitorDpi")).size(), 1);
    QCOMPARE(HostRun::field(run.line(QStringLiteral("UiMonitorDpi")), QStringLiteral("monitor-at-origin")),
             QStringLiteral("1"));
    // The trailing space keeps "frame 10 " and "frame 12 " from matching the first frame's line.
    const QString firstFrame = run.line(QStringLiteral("frame 1 "));
    QCOMPARE(rect(HostRun::field(firstFrame, QStringLiteral("window"))), window);
    // The view controller is made at the client area's size in physical pixels.
    const QRect client = rect(HostRun::field(firstFrame, QStringLiteral("client")));
    const QString create = run.line(QStringLiteral("UiViewControllerCreate"));
    // Both sides are sizes taken from logged text, so any rounding between the frame and the
    // controller shows up here as a mismatch.
    QCOMPARE(HostRun::field(create, QStringLiteral("width")).toInt(), client.width());
    QCOMPARE(HostRun::field(create, QStringLiteral("height")).toInt(), client.height());
}

void WindowsHostTest::refusedViewControllerExitsWithOne()
{
    // Refusing the view controller must stop start-up right after UiViewControllerCreate, before
    // any registrar lookup, plugin registration, next-frame request or frame.
    const HostRun run = m_wine->run({}, environment({{"VELNOR_TEST_ENGINE_REFUSE", QStringLiteral("1")}}));
    VELNOR_COMPARE_EXIT(run, 1);
    QVERIFY(run.indexOf(QStringLiteral("UiViewControllerCreate")) >= 0);
    QCOMPARE(run.indexOf(QStringLiteral("UiEngineRegistrarFor")), -1);
    QCOMPARE(run.indexOf(QStringLiteral("register ")), -1);
    QCOMPARE(run.indexOf(QStringLiteral("UiEngineOnNextFrame")), -1);
    QCOMPARE(run.indexOf(QStringLiteral("frame ")), -1);
    QCOMPARE(run.indexOf(QStringLiteral("dwm set-attribute")), -1); // the theme value is missing
}

void WindowsHostTest::closingDestroysEngineBeforeQuit()
{
    // indexOf scans from the start, so destroy > close means the first destroy came after the
    // close. A missing destroy gives -1, and the check fails.
    const qsizetype close = m_plain.indexOf(QStringLiteral("app close"));
    const qsizetype destroy = m_plain.indexOf(QStringLiteral("UiViewControllerDestroy"));
    QVERIFY(close >= 0);
    QVERIFY(destroy > close);
    // The controller and the engine go during WM_DESTROY, before the quit message is posted.
    QCOMPARE(HostRun::field(m_plain.log.at(destroy), QStringLiteral("quit-pending")), QStringLiteral("0"));
    // Exactly one destroy, so teardown does not run again after WM_DESTROY.
    QCOMPARE(m_plain.lines(QStringLiteral("UiViewControllerDestroy")).size(), 1);
}

void WindowsHostTest::pluginsRegisterInOrder()
{
    // Lookups are taken in log order, so this compares the registration order, not just the set of
    // plugins.
    const QStringList lookups = m_plain.lines(QStringLiteral("UiEngineRegistrarFor"));
    QStringList names;
    for (const QString &line : lookups)
        names << HostRun::field(line, QStringLiteral("name"));
    const QStringList order{
        QStringLiteral("NotificationPlugin"), QStringLiteral("WindowFramePlugin"),
        QStringLiteral("DocumentDbPlugin"),   QStringLiteral("AuthenticationPlugin"),
        QStringLiteral("CloudCorePlugin"),    QStringLiteral("SharingPlugin"),
        QStringLiteral("PdfReaderPlugin"),    QStringLiteral("LinkLauncherPlugin"),
    };
    QCOMPARE(names, order);

    // Each plugin library gets the registrar looked up under its own name, right after the lookup.
    for (const QString &plugin : {QStringLiteral("NotificationPlugin"), QStringLiteral("SharingPlugin"),
                                  QStringLiteral("PdfReaderPlugin"), QStringLiteral("LinkLauncherPlugin")}) {
        // The trailing space stops one plugin name from matching the start of a longer one.
        const qsizetype lookup =
            m_plain.indexOf(QStringLiteral("UiEngineRegistrarFor name=") + plugin + u' ');
        QVERIFY(lookup >= 0);
        const QString registrar = HostRun::field(m_plain.log.at(lookup), QStringLiteral("registrar"));
        // QList::value returns an empty string past the end, so a lookup on the last log line
        // fails the comparison instead of reading out of range.
        QCOMPARE(m_plain.log.value(lookup + 1),
                 QStringLiteral("register %1 registrar=%2").arg(plugin, registrar));
        QCOMPARE(m_plain.lines(QStringLiteral("register ") + plugin + u' ').size(), 1);
    }
    // The window-frame layer in the host serves its channel on its own registrar's messenger.
    const qsizetype frame = m_plain.indexOf(QStringLiteral("UiEngineRegistrarFor name=WindowFramePlugin "));
    // Unlike the plugin libraries, the frame layer has no "register" line. It fetches its
    // messenger and sets the handler on the next two lines.
    QCOMPARE(m_plain.log.value(frame + 1),
             QStringLiteral("UiPluginRegistrarMessenger name=WindowFramePlugin"));
    QCOMPARE(m_plain.log.value(frame + 2),
             QStringLiteral("UiMessengerSetHandler channel=WindowFrameChannel set=1"));
    // All registered before the view is embedded and the show is armed.
    QVERIFY(m_plain.indexOf(QStringLiteral("UiViewWindowHandle")) >
            m_plain.indexOf(QStringLiteral("register LinkLauncherPlugin")));
}

void WindowsHostTest::consumedMessages_data()
{
    // Each row has the engine consume one message, given by its hex id. Only the host's own
    // reaction to that message should disappear; the other two reactions must still happen.
    QTest::addColumn<QString>("consumed");
    QTest::addColumn<bool>("fontsReloaded");
    QTest::addColumn<bool>("childFollowsSize");
    QTest::addColumn<bool>("themeReread");
    QTest::newRow("none") << QString() << true << true << true;
    QTest::newRow("WM_SIZE") << QStringLiteral("0x0005") << true << false << true;
    QTest::newRow("WM_FONTCHANGE") << QStringLiteral("0x001D") << false << true << true;
    QTest::newRow("WM_DWMCOLORIZATIONCOLORCHANGED") << QStringLiteral("0x0320") << true << true << false;
}

void WindowsHostTest::consumedMessages()
{
    QFETCH(QString, consumed);
    QFETCH(bool, fontsReloaded);
    QFETCH(bool, childFollowsSize);
    QFETCH(bool, themeReread);

    // The value is reset before the exit check, so a failed run still leaves the theme value
    // absent for later cases.
    QVERIFY(m_wine->setAppsUseLightTheme(1));
    const HostRun run = m_wine->run({}, environment({{"VELNOR_TEST_ENGINE_CONSUME", consumed},
                                                     {"VELNOR_TEST_THEME_CHANGE", QStringLiteral("0")}}));
    QVERIFY(m_wine->setAppsUseLightTheme(std::nullopt));
    VELNOR_COMPARE_EXIT(run, 0);

    const qsizetype probe = run.indexOf(QStringLiteral("probe font-change"));
    QVERIFY(probe >= 0);
    // The reload is searched for from the probe onward, and it must come before the next "state
    // resized". If that line is missing, indexOf gives -1, the check reads false, and the row
    // expects no reload.
    const qsizetype reload = run.indexOf(QStringLiteral("UiEngineReloadFonts"), probe);
    QCOMPARE(reload >= 0 && reload < run.indexOf(QStringLiteral("state resized"), probe), fontsReloaded);

    const QString resized = run.line(QStringLiteral("state resized"));
    // The rectangles are compared as logged text, so the child follows only when its four numbers
    // match the client's exactly.
    const bool follows =
        HostRun::field(resized, QStringLiteral("child")) == HostRun::field(resized, QStringLiteral("client"));
    QCOMPARE(follows, childFollowsSize);

    // 1 (light) at creation; the colourisation change re-reads 0 (dark) unless the engine took it.
    QStringList values;
    for (const QString &line : run.lines(QStringLiteral("dwm set-attribute")))
        values << HostRun::field(line, QStringLiteral("value"));
    const QStringList expected = themeReread ? QStringList{QStringLiteral("0"), QStringLiteral("1")}
                                             : QStringList{QStringLiteral("0")};
    QCOMPARE(values, expected);
}

void WindowsHostTest::theme_data()
{
    // A dark-mode value of 1 follows an initial 0 and a value of 0 follows any other number; a
    // missing value gives no call. "delete" removes the value during the run, and this must not
    // add a second call.
    QTest::addColumn<int>("initial"); // -1: no value
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("darkModeValues");
    QTest::newRow("dark") << 0 << QString() << QStringList{QStringLiteral("1")};
    QTest::newRow("light") << 1 << QString() << QStringList{QStringLiteral("0")};
    QTest::newRow("other than 0 is light") << 2 << QString() << QStringList{QStringLiteral("0")};
    QTest::newRow("missing") << -1 << QString() << QStringList{};
    QTest::newRow("dark, then light")
        << 0 << QStringLiteral("1") << QStringList{QStringLiteral("1"), QStringLiteral("0")};
    QTest::newRow("light, then removed") << 1 << QStringLiteral("delete") << QStringList{QStringLiteral("0")};
}

void WindowsHostTest::theme()
{
    QFETCH(int, initial);
    QFETCH(QString, change);
    QFETCH(QStringList, darkModeValues);

    // -1 maps to nullopt, which leaves the value absent for the run.
    QVERIFY(m_wine->setAppsUseLightTheme(initial < 0 ? std::nullopt : std::optional<quint32>(initial)));
    const HostRun run = m_wine->run({}, environment({{"VELNOR_TEST_THEME_CHANGE", change}}));
    QVERIFY(m_wine->setAppsUseLightTheme(std::nullopt));
    VELNOR_COMPARE_EXIT(run, 0);

    const QStringList calls = run.lines(QStringLiteral("dwm set-attribute"));
    QStringList values;
    for (const QString &line : calls) {
        // Every call must use the same attribute with a 4-byte value, so the rows differ only in
        // the values collected.
        QCOMPARE(HostRun::field(line, QStringLiteral("attribute")), QStringLiteral("20"));
        QCOMPARE(HostRun::field(line, QStringLiteral("size")), QStringLiteral("4"));
        values << HostRun::field(line, QStringLiteral("value"));
    }
    QCOMPARE(values, darkModeValues);
    // Set right after creation, before the engine starts.
    if (!calls.isEmpty())
        QVERIFY(run.indexOf(QStringLiteral("dwm set-attribute")) <
                run.indexOf(QStringLiteral("UiEngineCreate")));
}

void WindowsHostTest::showGate_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::newRow("the application allows showing") << true;
    QTest::newRow("the application never allows it") << false;
}

void WindowsHostTest::showGate()
{
    QFETCH(bool, allowed);
    // The allowed row reuses the plain run from initTestCase, and only the never-allow row starts
    // a new run.
    const HostRun run =
        allowed ? m_plain
                : m_wine->run({}, environment({{"VELNOR_TEST_APP", QStringLiteral("never-allow")}}));
    VELNOR_COMPARE_EXIT(run, 0);

    // The host's own show after the engine's next frame has no effect before the application allows it.
    const qsizetype callback = run.indexOf(QStringLiteral("next-frame callback done"));
    QVERIFY(callback >= 0);
    // The host asks for the next frame once, and its callback runs once. At that point the window
    // is still hidden in both rows.
    QCOMPARE(HostRun::field(run.log.at(callback), QStringLiteral("visible")), QStringLiteral("0"));
    QCOMPARE(run.lines(QStringLiteral("UiEngineOnNextFrame")).size(), 1);
    QCOMPARE(run.lines(QStringLiteral("next-frame callback done")).size(), 1);
    // Never shown while showing is not allowed.
    QCOMPARE(run.lines(QStringLiteral("event shown allowed=0")), QStringList());

    const QString state = run.line(QStringLiteral("state ready"));
    QCOMPARE(HostRun::field(state, QStringLiteral("visible")),
             allowed ? QStringLiteral("1") : QStringLiteral("0"));
    // With showing allowed, exactly one shown event; without it, none, and the window is still
    // hidden at ready.
    QCOMPARE(run.lines(QStringLiteral("event shown allowed=1")).size(), allowed ? 1 : 0);
    if (!allowed)
        return;
    // 900 x 600, centred on the work area, captioned, not to be sized below 900 x 600, the view focused.
    const QRect window = rect(HostRun::field(state, QStringLiteral("window")));
    const QRect work = rect(HostRun::field(state, QStringLiteral("work")));
    QCOMPARE(window.size(), QSize(900, 600));
    // A tolerance of one pixel allows for integer rounding. For example, if the work area is one
    // pixel wider than an even split, QRect::center can land half a pixel off on either rectangle.
    QVERIFY2(qAbs(window.center().x() - work.center().x()) <= 1 &&
                 qAbs(window.center().y() - work.center().y()) <= 1,
             qPrintable(state));
    // Compared as hex of the exact UTF-8 bytes, so a change in any non-ASCII character of the
    // caption fails here.
    QCOMPARE(HostRun::field(state, QStringLiteral("caption")),
             hexOf("VELNOR \xe2\x80\x94 test \xe2\x9c\x93"));
    QCOMPARE(HostRun::field(state, QStringLiteral("min-track")), QStringLiteral("900,600"));
    QCOMPARE(HostRun::field(state, QStringLiteral("child")), HostRun::field(state, QStringLiteral("client")));
    QCOMPARE(HostRun::field(state, QStringLiteral("focus-child")), QStringLiteral("1"));
}

void WindowsHostTest::frameChannelAnswersErrors()
{
    // The plain run must log exactly two replies: the first for the unknown "fly" method and the
    // second for the malformed message. Each payload is the third space-separated word, decoded
    // from hex.
    const QStringList replies = m_plain.lines(QStringLiteral("frame-channel reply"));
    QCOMPARE(replies.size(), 2);
    const QByteArray unknown = QByteArray::fromHex(replies[0].section(u' ', 2, 2).toLatin1());
    const QByteArray malformed = QByteArray::fromHex(replies[1].section(u' ', 2, 2).toLatin1());
    // Only substrings are checked, so the reply's surrounding encoding may vary.
    QVERIFY2(unknown.contains("not-implemented") &&
                 unknown.contains("The method \"fly\" is not implemented."),
             unknown.constData());
    QVERIFY2(malformed.contains("malformed-message"), malformed.constData());
}

void WindowsHostTest::customFrame()
{
    // No system caption: the client area reaches the top edge; the side and bottom borders stay.
    const QString state = m_plain.line(QStringLiteral("state ready"));
    const QRect window = rect(HostRun::field(state, QStringLiteral("window")));
    const QRect client = rect(HostRun::field(state, QStringLiteral("client")));
    // Half the width difference gives the side border; for example, a window 916 wide with a
    // client 900 wide has a border of 8. Only the bottom border is then subtracted from the
    // height, because the client reaches the top edge.
    const int border = (window.width() - client.width()) / 2;
    QVERIFY(border > 0);
    QCOMPARE(client.height(), window.height() - border);

    // The top edge resizes, also where the view covers it; the old caption area is the application's.
    QCOMPARE(m_plain.line(QStringLiteral("hit-test ")),
             QStringLiteral("hit-test top=%1 top-left=%2 caption-area=%3 view-top=%4")
                 .arg(12)
                 .arg(13)
                 .arg(1)
                 .arg(-1));

    // Maximised with a cut of 1, the client area overhangs the work area by 1 pixel on every side.
    const QString maximized = m_plain.line(QStringLiteral("maximized "));
    QCOMPARE(HostRun::field(maximized, QStringLiteral("zoomed")), QStringLiteral("1"));
    QCOMPARE(HostRun::field(maximized, QStringLiteral("reported")), QStringLiteral("1"));
    // adjusted(-1, -1, 1, 1) grows the work area by one pixel on each side. For example, work
    // "0,0,1920,1040" expects a client rectangle of (-1, -1, 1922 × 1042).
    const QRect work = rect(HostRun::field(maximized, QStringLiteral("work")));
    QCOMPARE(rect(HostRun::field(maximized, QStringLiteral("client-on-screen"))),
             work.adjusted(-1, -1, 1, 1));
}

void WindowsHostTest::windowObject()
{
    // This runs a separate probe program rather than the host. "probe done" shows it reached its
    // end, and each result line below is compared whole.
    const HostRun run = m_wine->run({}, {}, WineSession::Program::WindowProbe);
    VELNOR_COMPARE_EXIT(run, 0);
    QVERIFY(run.indexOf(QStringLiteral("probe done")) >= 0);
    // WM_SIZE and WM_ACTIVATE before a child view is embedded do nothing (the focus stays elsewhere).
    QCOMPARE(run.line(QStringLiteral("before-child ")),
             QStringLiteral("before-child size-result=0 activate-result=0 focus-kept=1 window-unchanged=1"));
    // A second creation destroys the first window, running OnWindowDestroyed twice; the class stays.
    QCOMPARE(run.line(QStringLiteral("second-create ")),
             QStringLiteral("second-create created=1 first-gone=1 new-window=1 destroyed-calls=2 class=1"));
    // The class goes with the last object and comes back with the next window.
    QCOMPARE(run.line(QStringLiteral("class-lifetime ")),
             QStringLiteral("class-lifetime one-left=1 none-left=0 recreated=1 registered-again=1"));
}

// Starts only a core application: the windows under test belong to the programs run in Wine.
QTEST_GUILESS_MAIN(WindowsHostTest)
#include "tst_windows_host.moc"
