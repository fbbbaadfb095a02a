#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
const QRgb landingBlue = 0xFF448AFF;
const QRgb loginBlue = 0xFF2196F3;

QByteArray run(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess p;
    p.start(program, arguments);
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

void xdotool(const QStringList &arguments)
{
    run(u"xdotool"_s, arguments);
    QTest::qWait(60);
}

// The topmost patch of one colour between two columns, in window coordinates: the rows that hold the
// colour without a gap, from the first.
QRect boxOf(const QImage &image, QRgb colour, int fromX, int toX)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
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
QRect inRightPanel(const QImage &image, QRgb colour)
{
    return boxOf(image, colour, image.width() * 7 / 10 + 2, image.width());
}

// The home screen: a black sidebar down the left with the selected entry in blue.
bool showsHomeScreen(const QImage &image)
{
    int black = 0;
    const int top = 40;
    for (int y = top; y < image.height() - 4; ++y)
        black += (image.pixel(4, y) | 0xFF000000) == 0xFF000000 ? 1 : 0;
    return black > (image.height() - 4 - top) * 9 / 10 && !boxOf(image, loginBlue, 0, 240).isEmpty();
}
} // namespace

// The real program on its own X display: a student signs in through the real window with synthetic
// keyboard and mouse input and lands on the home screen.
class TestSignInEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void signsInThroughTheWindow_data();
    void signsInThroughTheWindow();

private:
    QImage screenshot() const;
    QImage waitForColour(QRgb colour, int timeoutMs = 15000) const;
    void clickAt(QPoint inWindow) const;
    void type(const QString &text) const;

    std::unique_ptr<QTemporaryDir> m_data;
    QProcess m_velnor;
    QRect m_window;
};

void TestSignInEndToEnd::init()
{
    m_data = std::make_unique<QTemporaryDir>();
    const QString bin = qEnvironmentVariable("VELNOR_BIN_DIR");
    QProcess addUser;
    addUser.start(bin + u"/velnor-cloud"_s, {u"add-user"_s, u"e2e.student@example.com"_s, u"--data"_s,
                                             m_data->path() + u"/localcloud"_s});
    addUser.write("Correct-Horse-9\n");
    addUser.closeWriteChannel();
    QVERIFY(addUser.waitForFinished(30000));
    QVERIFY2(addUser.exitCode() == 0, addUser.readAllStandardError().constData());

    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(u"VELNOR_DATA_DIR"_s, m_data->path());
    env.remove(u"QT_QPA_PLATFORM"_s);
    m_velnor.setProcessEnvironment(env);
    m_velnor.start(bin + u"/velnor"_s, {});
    QVERIFY(m_velnor.waitForStarted());

    QElapsedTimer timer;
    timer.start();
    while (m_window.isEmpty() && timer.elapsed() < 20000 && m_velnor.state() == QProcess::Running) {
        const QByteArray id = run(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--pid"_s,
                                                 QString::number(m_velnor.processId())})
                                  .trimmed()
                                  .split('\n')
                                  .value(0);
        if (!id.isEmpty()) {
            QHash<QByteArray, int> values;
            const auto lines =
                run(u"xdotool"_s, {u"getwindowgeometry"_s, u"--shell"_s, QString::fromLatin1(id)})
                    .split('\n');
            for (const QByteArray &line : lines) {
                const int eq = line.indexOf('=');
                if (eq > 0)
                    values.insert(line.left(eq), line.mid(eq + 1).toInt());
            }
            if (values.value("WIDTH") > 100)
                m_window = QRect(values.value("X"), values.value("Y"), values.value("WIDTH"),
                                 values.value("HEIGHT"));
        }
        QTest::qWait(50);
    }
    QVERIFY2(!m_window.isEmpty(), m_velnor.readAllStandardError().constData());
}

void TestSignInEndToEnd::cleanup()
{
    if (m_velnor.state() != QProcess::NotRunning) {
        m_velnor.terminate();
        if (!m_velnor.waitForFinished(5000))
            m_velnor.kill();
    }
    m_window = {};
    m_data.reset();
}

QImage TestSignInEndToEnd::screenshot() const
{
    const QString crop =
        u"%1x%2+%3+%4"_s.arg(m_window.width()).arg(m_window.height()).arg(m_window.x()).arg(m_window.y());
    const QByteArray png = run(u"import"_s, {u"-window"_s, u"root"_s, u"-crop"_s, crop, u"png:-"_s});
    return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
}

QImage TestSignInEndToEnd::waitForColour(QRgb colour, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    QImage shot;
    QImage previous;
    do {
        // Found, and the picture has stopped changing: no page transition runs any more.
        shot = screenshot();
        if (!inRightPanel(shot, colour).isEmpty() && shot == previous)
            return shot;
        previous = shot;
        QTest::qWait(200);
    } while (timer.elapsed() < timeoutMs);
    return {};
}

void TestSignInEndToEnd::clickAt(QPoint inWindow) const
{
    const QPoint at = m_window.topLeft() + inWindow;
    xdotool({u"mousemove"_s, QString::number(at.x()), QString::number(at.y())});
    xdotool({u"click"_s, u"1"_s});
}

void TestSignInEndToEnd::type(const QString &text) const
{
    xdotool({u"type"_s, u"--delay"_s, u"20"_s, text});
}

void TestSignInEndToEnd::signsInThroughTheWindow_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("signsIn");
    QTest::newRow("right password") << u"Correct-Horse-9"_s << true;
    QTest::newRow("wrong password") << u"Wrong-Horse-9"_s << false;
}

void TestSignInEndToEnd::signsInThroughTheWindow()
{
    QFETCH(QString, password);
    QFETCH(bool, signsIn);

    // Nobody is signed in on a fresh store: the landing page with its blue button.
    QImage shot = waitForColour(landingBlue);
    QVERIFY2(!shot.isNull(), "the landing page did not come up");
    const QRect continueButton = inRightPanel(shot, landingBlue);
    clickAt(continueButton.center());

    shot = waitForColour(loginBlue);
    QVERIFY2(!shot.isNull(), "the sign-in screen did not come up");
    const QRect loginButton = inRightPanel(shot, loginBlue);
    // The e-mail field lies above the password field, which lies just above the button.
    clickAt(QPoint(loginButton.center().x(), loginButton.top() - 140));
    type(u"  e2e.student@example.com "_s);
    xdotool({u"key"_s, u"Tab"_s});
    type(password);
    clickAt(loginButton.center());

    QElapsedTimer timer;
    timer.start();
    bool home = false;
    // A sign-in that works is home within a few seconds; one that fails never is.
    const int patience = signsIn ? 15000 : 6000;
    while (!home && timer.elapsed() < patience) {
        QTest::qWait(250);
        home = showsHomeScreen(screenshot());
    }
    QCOMPARE(home, signsIn);
    if (!signsIn) {
        // The form is back and usable after the failure.
        QVERIFY(!inRightPanel(screenshot(), loginBlue).isEmpty());
    }
    QCOMPARE(m_velnor.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestSignInEndToEnd)
#include "tst_sign_in_end_to_end.moc"
