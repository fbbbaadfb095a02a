#include "program_window.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using velnor::testing::ProgramWindow;

namespace {
const QRgb landingBlue = 0xFF448AFF;
const QRgb loginBlue = 0xFF2196F3;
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
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<ProgramWindow> m_velnor;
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

    m_velnor = std::make_unique<ProgramWindow>();
    const QString error = m_velnor->start(m_data->path());
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestSignInEndToEnd::cleanup()
{
    m_velnor.reset();
    m_data.reset();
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
    QImage shot = m_velnor->waitForColour(landingBlue);
    QVERIFY2(!shot.isNull(), "the landing page did not come up");
    const QRect continueButton = ProgramWindow::inRightPanel(shot, landingBlue);
    m_velnor->clickAt(continueButton.center());

    shot = m_velnor->waitForColour(loginBlue);
    QVERIFY2(!shot.isNull(), "the sign-in screen did not come up");
    const QRect loginButton = ProgramWindow::inRightPanel(shot, loginBlue);
    // The e-mail field lies above the password field, which lies just above the button.
    m_velnor->clickAt(QPoint(loginButton.center().x(), loginButton.top() - 140));
    m_velnor->type(u"  e2e.student@example.com "_s);
    m_velnor->key(u"Tab"_s);
    m_velnor->type(password);
    m_velnor->clickAt(loginButton.center());

    // A sign-in that works is home within a few seconds; one that fails never is.
    const int patience = signsIn ? 15000 : 6000;
    const bool home =
        QTest::qWaitFor([this] { return ProgramWindow::showsHomeScreen(m_velnor->screenshot()); }, patience);
    QCOMPARE(home, signsIn);
    if (!signsIn) {
        // The form is back and usable after the failure.
        QVERIFY(!ProgramWindow::inRightPanel(m_velnor->screenshot(), loginBlue).isEmpty());
    }
    QVERIFY(m_velnor->isRunning());
}

QTEST_GUILESS_MAIN(TestSignInEndToEnd)
#include "tst_sign_in_end_to_end.moc"
