#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRect>
#include <QTest>

namespace velnor::testing {

// The real `velnor` program on the current X display, driven like a student would: screenshots of its
// window, and synthetic mouse and keyboard input through xdotool.
class ProgramWindow final
{
public:
    ProgramWindow() = default;
    ~ProgramWindow() { stop(); }
    ProgramWindow(const ProgramWindow &) = delete;
    ProgramWindow &operator=(const ProgramWindow &) = delete;

    static QByteArray run(const QString &program, const QStringList &arguments, const QByteArray &input = {})
    {
        QProcess p;
        p.start(program, arguments);
        if (!input.isEmpty())
            p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(30000);
        return p.readAllStandardOutput();
    }

    // Starts the program on `dataFolder` and waits for its window; empty error when it came up.
    QString start(const QString &dataFolder)
    {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELNOR_DATA_DIR"), dataFolder);
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        m_process.setProcessEnvironment(env);
        m_process.start(qEnvironmentVariable("VELNOR_BIN_DIR") + QStringLiteral("/velnor"), {});
        if (!m_process.waitForStarted())
            return QStringLiteral("velnor did not start");
        const bool cameUpOrEnded = QTest::qWaitFor(
            [this] {
                m_window = findWindow();
                return !m_window.isEmpty() || m_process.state() != QProcess::Running;
            },
            20000);
        return !cameUpOrEnded || m_window.isEmpty() ? QString::fromLocal8Bit(m_process.readAllStandardError())
                                                    : QString();
    }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
        }
        m_window = {};
    }

    bool isRunning() const { return m_process.state() == QProcess::Running; }

    QImage screenshot() const
    {
        const QString crop = QStringLiteral("%1x%2+%3+%4")
                                 .arg(m_window.width())
                                 .arg(m_window.height())
                                 .arg(m_window.x())
                                 .arg(m_window.y());
        const QByteArray png =
            run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                           QStringLiteral("-crop"), crop, QStringLiteral("png:-")});
        return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
    }

    // A screenshot once `found` holds for it and the picture has stopped changing (no page transition
    // runs any more); null when that does not happen in time.
    template <typename Predicate>
    QImage waitForSteady(Predicate found, int timeoutMs = 15000) const
    {
        QElapsedTimer timer;
        timer.start();
        QImage previous;
        do {
            const QImage shot = screenshot();
            // The home screen's slide carousel moves for ever: it is left out of the comparison.
            QImage still = shot;
            QPainter(&still).fillRect(QRect(0, 40, 241, 20 + 150 + 20), Qt::black);
            if (found(shot) && still == previous)
                return shot;
            previous = still;
            // Another program's picture: only time tells that it has stopped changing.
            QTest::qWait(200);
        } while (timer.elapsed() < timeoutMs);
        return {};
    }

    // Waits for a colour in the account screens' right panel.
    QImage waitForColour(QRgb colour, int timeoutMs = 15000) const
    {
        return waitForSteady([colour](const QImage &shot) { return !inRightPanel(shot, colour).isEmpty(); },
                             timeoutMs);
    }

    void clickAt(QPoint inWindow) const
    {
        const QPoint at = m_window.topLeft() + inWindow;
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }

    void type(const QString &text) const
    {
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    }

    void key(const QString &name) const { xdotool({QStringLiteral("key"), name}); }

    // The topmost patch of one colour between two columns, at or below `fromY`, in window coordinates:
    // the rows that hold the colour without a gap, from the first.
    static QRect boxOf(const QImage &image, QRgb colour, int fromX, int toX, int fromY = 0)
    {
        QRect box;
        for (int y = qMax(0, fromY); y < image.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            QRect row;
            for (int x = qMax(0, fromX); x < qMin(toX, image.width()); ++x) {
                if ((line[x] | 0xFF000000) == colour)
                    row |= QRect(x, y, 1, 1);
            }
            if (row.isEmpty() && !box.isEmpty())
                break;
            box |= row;
        }
        return box;
    }

    // The account screens' right panel; the picture beside it has blues of its own.
    static QRect inRightPanel(const QImage &image, QRgb colour, int fromY = 0)
    {
        return boxOf(image, colour, image.width() * 7 / 10 + 2, image.width(), fromY);
    }

    // The home screen: a black sidebar down the left with the selected entry in blue. Only below the
    // slide carousel, whose neighbouring slides reach the sidebar's edge.
    static bool showsHomeScreen(const QImage &image)
    {
        int black = 0;
        const int top = 40 + 20 + 150;
        for (int y = top; y < image.height() - 4; ++y)
            black += (image.pixel(4, y) | 0xFF000000) == 0xFF000000 ? 1 : 0;
        return black > (image.height() - 4 - top) * 9 / 10 && !boxOf(image, 0xFF2196F3, 0, 240).isEmpty();
    }

private:
    static void xdotool(const QStringList &arguments)
    {
        run(QStringLiteral("xdotool"), arguments);
        // The program takes the input in its own time and shows nothing to wait on meanwhile.
        QTest::qWait(60);
    }

    QRect findWindow() const
    {
        const QByteArray id =
            run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                            QStringLiteral("--pid"), QString::number(m_process.processId())})
                .trimmed()
                .split('\n')
                .value(0);
        if (id.isEmpty())
            return {};
        QHash<QByteArray, int> values;
        const auto lines =
            run(QStringLiteral("xdotool"),
                {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::fromLatin1(id)})
                .split('\n');
        for (const QByteArray &line : lines) {
            const int eq = line.indexOf('=');
            if (eq > 0)
                values.insert(line.left(eq), line.mid(eq + 1).toInt());
        }
        if (values.value("WIDTH") <= 100)
            return {};
        return QRect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
    }

    QProcess m_process;
    QRect m_window;
};

} // namespace velnor::testing
