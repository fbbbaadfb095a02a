#include "program_window.h"

#include <QFont>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;
using velnor::testing::ProgramWindow;

namespace {
const QRgb landingBlue = 0xFF448AFF;
const QRgb successGreen = 0xFF4CAF50;

// The first row of the right panel that is mostly one grey line: the top border of the first field.
int firstFieldBorder(const QImage &image)
{
    const int from = image.width() * 7 / 10 + 2;
    const int width = image.width() - from;
    for (int y = 40; y < image.height(); ++y) {
        QHash<QRgb, int> greys;
        for (int x = from; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) > 100 && qRed(c) < 230)
                ++greys[c];
        }
        for (const int count : std::as_const(greys)) {
            if (count > width / 2)
                return y;
        }
    }
    return -1;
}

// A line as the profile card draws it on white, cropped to its ink: the name at 22 pixels, bold,
// black; the phone number at 16 pixels in grey.
QImage renderedLine(const QString &text, int pixelSize = 22, bool bold = true, QColor colour = Qt::black)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    QImage image(400, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QPoint(10, 40), text);
    }
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                ink |= QRect(x, y, 1, 1);
        }
    }
    return image.copy(ink);
}

// How far the best-matching place in the screenshot's content area is from the rendered text: the
// mean grey difference per pixel there, 0 for an exact match.
double bestMatch(const QImage &shot, const QImage &text)
{
    const QImage screen = shot.convertToFormat(QImage::Format_Grayscale8);
    const QImage tpl = text.convertToFormat(QImage::Format_Grayscale8);
    const qint64 pixels = qint64(tpl.width()) * tpl.height();
    qint64 best = std::numeric_limits<qint64>::max();
    for (int y = 0; y + tpl.height() <= screen.height(); ++y) {
        for (int x = screen.width() / 4; x + tpl.width() <= screen.width(); ++x) {
            qint64 sum = 0;
            for (int ty = 0; ty < tpl.height() && sum < best; ++ty) {
                const uchar *s = screen.constScanLine(y + ty) + x;
                const uchar *t = tpl.constScanLine(ty);
                for (int tx = 0; tx < tpl.width(); ++tx)
                    sum += qAbs(int(s[tx]) - int(t[tx]));
            }
            best = qMin(best, sum);
        }
    }
    return double(best) / double(pixels);
}
} // namespace

// The real program on its own X display: a visitor registers through the real window with synthetic
// keyboard and mouse input and lands on the home screen, which shows the new name.
class TestRegisterEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registersThroughTheWindow();
};

void TestRegisterEndToEnd::registersThroughTheWindow()
{
    QTemporaryDir data;
    ProgramWindow velnor;
    const QString error = velnor.start(data.path());
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // The landing page: its blue button, and below it the blue word "Register".
    QImage shot = velnor.waitForColour(landingBlue);
    QVERIFY2(!shot.isNull(), "the landing page did not come up");
    const QRect continueButton = ProgramWindow::inRightPanel(shot, landingBlue);
    const QRect registerWord = ProgramWindow::inRightPanel(shot, landingBlue, continueButton.bottom() + 2);
    QVERIFY(!registerWord.isEmpty());
    velnor.clickAt(registerWord.center());

    shot = velnor.waitForSteady([](const QImage &s) {
        return ProgramWindow::inRightPanel(s, landingBlue).isEmpty() && firstFieldBorder(s) > 0;
    });
    QVERIFY2(!shot.isNull(), "the registration screen did not come up");
    // Into "Full Name", then on through the form with Tab; Space presses "Register".
    velnor.clickAt(QPoint(shot.width() * 85 / 100, firstFieldBorder(shot) + 24));
    const QString name = u"Zoya Quint"_s;
    const QString password = u"Quint@2024"_s;
    for (const QString &text :
         {name, u"zoya.quint@example.com"_s, u"98x7654321099"_s, u"Velnor Institute"_s, password, password}) {
        velnor.type(text);
        velnor.key(u"Tab"_s);
        if (text == password)
            velnor.key(u"Tab"_s); // past the eye that shows the password
    }
    velnor.key(u"space"_s);

    shot = velnor.waitForSteady([](const QImage &s) {
        return !ProgramWindow::boxOf(s, successGreen, s.width() * 3 / 10, s.width() * 7 / 10).isEmpty();
    });
    QVERIFY2(!shot.isNull(), "the success dialog did not come up");
    velnor.key(u"Return"_s);

    // The home screen, whose profile card shows the new name once the dashboard has read it.
    const QImage expected = renderedLine(name);
    const QImage other = renderedLine(u"Asha Rao"_s);
    shot = velnor.waitForSteady(
        [&](const QImage &s) { return ProgramWindow::showsHomeScreen(s) && bestMatch(s, expected) < 12; },
        20000);
    QVERIFY2(!shot.isNull(), "the home screen with the new name did not come up");
    // A name that is not there matches far worse: the match is the name, not any bold text.
    QVERIFY(bestMatch(shot, other) > 3 * bestMatch(shot, expected) + 10);
    // The phone field kept the first ten digits typed.
    QVERIFY(bestMatch(shot, renderedLine(u"9876543210"_s, 16, false, QColor::fromRgba(0xFF757575))) < 12);
    QVERIFY(velnor.isRunning());
}

QTEST_MAIN(TestRegisterEndToEnd)
#include "tst_register_end_to_end.moc"
