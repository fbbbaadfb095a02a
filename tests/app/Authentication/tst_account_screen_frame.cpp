#include "Authentication/account_screen_frame.h"

#include "ui_engine.h"
#include "velnor/toolkit/binding.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using velnor::app::AccountScreenFrame;

// The account picture in the frame's left panel, drawn from the picture decoded at its shown size.
class TestAccountScreenFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void pictureCoversThePanelCentred_data();
    void pictureCoversThePanelCentred();

private:
    UiEngineRef m_engine = nullptr;
};

void TestAccountScreenFrame::initTestCase()
{
    // The source tree holds assets/ as the installed asset folder does.
    const std::wstring assets = qEnvironmentVariable("VELNOR_SOURCE_DIR").toStdWString();
    m_engine = UiEngineCreate(assets.c_str(), nullptr, nullptr, nullptr, 0, nullptr);
    QVERIFY(UiEngineRunHeadless(m_engine));
    velnor::toolkit::Binding::attach(m_engine);
}

void TestAccountScreenFrame::cleanupTestCase()
{
    velnor::toolkit::Binding::detach();
    UiEngineDestroy(m_engine);
}

void TestAccountScreenFrame::pictureCoversThePanelCentred_data()
{
    QTest::addColumn<QSize>("window");
    QTest::newRow("smallest window") << QSize(900, 600);
    QTest::newRow("wide: cropped above and below") << QSize(1900, 600);
    QTest::newRow("tall: cropped at the sides") << QSize(900, 1400);
}

void TestAccountScreenFrame::pictureCoversThePanelCentred()
{
    QFETCH(QSize, window);
    AccountScreenFrame frame(new QWidget);
    frame.resize(window);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QWidget *panel = frame.imagePanel();
    const QImage shown = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);

    // The whole picture scaled smoothly to cover the panel and cropped about its centre.
    const QImage full(
        velnor::toolkit::Binding::ensureInitialized().assetPath(QStringLiteral("assets/velnor-card.jpg")));
    QVERIFY(!full.isNull());
    const QImage covering =
        full.scaled(panel->size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QImage expected(panel->size(), QImage::Format_RGB32);
    QPainter(&expected).drawImage(
        QPoint((panel->width() - covering.width()) / 2, (panel->height() - covering.height()) / 2), covering);
    QCOMPARE(shown.size(), expected.size());

    // Decoding at a smaller size rounds a little differently; a shifted, stretched or missing
    // picture differs by far more.
    qint64 difference = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y), b = expected.pixel(x, y);
            difference += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
        }
    }
    const double perChannel = double(difference) / (3.0 * shown.width() * shown.height());
    QVERIFY2(perChannel < 4.0, QByteArray::number(perChannel, 'f', 2).constData());
}

QTEST_MAIN(TestAccountScreenFrame)
#include "tst_account_screen_frame.moc"
