// The real program under Xvfb, watched from the moment its window is mapped: every frame the display
// shows of it must be a finished screen. The root window is painted a colour the application never
// uses, so any part of the window the program has not drawn yet shows through in that colour.
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "window_manager.h"
#include "x11_window_watch.h"

#include <X11/Xlib.h>

#include <memory>

namespace {

constexpr unsigned long kRootColour = 0xFF00FF; // magenta, drawn nowhere in the application

struct DisplayCloser
{
    void operator()(Display *display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Why a sampled frame is not a drawn screen, or empty when it is one.
QByteArray undrawn(const QImage &picture)
{
    const QRgb first = picture.pixel(0, 0) & 0xFFFFFF;
    bool uniform = true;
    qint64 root = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = line[x] & 0xFFFFFF;
            root += pixel == kRootColour;
            uniform = uniform && pixel == first;
        }
    }
    if (uniform)
        return "all one colour, #" + QByteArray::number(first, 16);
    // A few pixels of that colour may be in a picture; an undrawn area is many.
    const double share = double(root) / (qint64(picture.width()) * picture.height());
    if (share >= 0.001)
        return QByteArray::number(share * 100, 'f', 1) + " % not drawn";
    return {};
}

// The gate's spinner alone: one colour everywhere but in a small box in the middle.
bool isSpinner(const QImage &picture)
{
    const QRect middle(picture.rect().center() - QPoint(60, 60), QSize(120, 120));
    const QRgb background = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (line[x] != background && !middle.contains(x, y))
                return false;
        }
    }
    return true;
}

// The window's picture as the display shows it now; null when it is gone.
QImage grab(Display *display, Window window)
{
    int width = 0, height = 0;
    const std::string pixels = velnor::testing::windowPixels(display, window, &width, &height);
    if (pixels.empty())
        return {};
    return QImage(reinterpret_cast<const uchar *>(pixels.data()), width, height, QImage::Format_RGB32).copy();
}

} // namespace

class TestFirstFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyFrameFromTheMapIsFinished_data();
    void everyFrameFromTheMapIsFinished();
};

void TestFirstFrame::everyFrameFromTheMapIsFinished_data()
{
    QTest::addColumn<QString>("windowManager");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<int>("starts");
    QTest::newRow("no window manager") << QString() << QStringLiteral("1") << 3;
    QTest::newRow("openbox") << QStringLiteral("openbox") << QStringLiteral("1") << 2;
    // The picture shown before the first paint must fill the window at its size in device pixels.
    QTest::newRow("144 dpi") << QString() << QStringLiteral("1.5") << 2;
}

void TestFirstFrame::everyFrameFromTheMapIsFinished()
{
    QFETCH(QString, windowManager);
    QFETCH(QString, scale);
    QFETCH(int, starts);
    DisplayPtr display(XOpenDisplay(nullptr));
    QVERIFY2(display, "no X display");
    const Window root = DefaultRootWindow(display.get());

    velnor::testing::WindowManager manager;
    if (!windowManager.isEmpty()) {
        if (!velnor::testing::WindowManager::isInstalled(windowManager))
            QSKIP("no window manager installed (scripts/bootstrap installs one)");
        QVERIFY(manager.start(windowManager));
    }
    // After the manager: it may paint the root itself.
    XSetWindowBackground(display.get(), root, kRootColour);
    XClearWindow(display.get(), root);
    XSelectInput(display.get(), root, SubstructureNotifyMask);
    XSync(display.get(), False);

    // The first start seeds the demo content; the later ones are warm, as a returning user's.
    QTemporaryDir data;
    for (int start = 0; start < starts; ++start) {
        QProcess velnor;
        const auto stop = qScopeGuard([&velnor] {
            velnor.kill();
            velnor.waitForFinished();
        });
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELNOR_DATA_DIR"), data.path());
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        velnor.setProcessEnvironment(env);
        velnor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        velnor.start(qEnvironmentVariable("VELNOR_BIN_DIR") + QStringLiteral("/velnor"), {});
        QVERIFY(velnor.waitForStarted());
        QElapsedTimer waiting;
        waiting.start();
        const Window window = velnor::testing::nextMappedWindow(
            display.get(), [&] { return waiting.elapsed() < 30000 && velnor.state() == QProcess::Running; });
        QVERIFY2(window, "the window never appeared");

        // Sampled as fast as the display answers, until the picture has stood still for a while: the
        // spinner turns, the landing page stands. Each frame is the spinner or the settled screen,
        // never a screen on its way in.
        QList<QImage> screens; // each picture other than the spinner, once
        QImage previous;
        QElapsedTimer timer, still;
        timer.start();
        still.start();
        while (still.elapsed() < 500 && timer.elapsed() < 20000) {
            const QImage picture = grab(display.get(), window);
            if (picture.isNull())
                break;
            const QByteArray why = undrawn(picture);
            QVERIFY2(why.isEmpty(), "at " + QByteArray::number(timer.elapsed()) + " ms from the map: " + why);
            if (picture == previous)
                continue;
            still.restart();
            previous = picture;
            if (!isSpinner(picture))
                screens.append(picture);
        }
        QVERIFY2(!screens.isEmpty(), "the first screen never showed");
        for (qsizetype i = 0; i < screens.size(); ++i)
            QVERIFY2(screens[i] == screens.last(), "screen " + QByteArray::number(i) + " of " +
                                                       QByteArray::number(screens.size()) +
                                                       " is not the settled one");
    }
}

QTEST_GUILESS_MAIN(TestFirstFrame)
#include "tst_first_frame.moc"
