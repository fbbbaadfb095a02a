#include "pdf_fixtures.h"
#include "program_window.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using velnor::testing::ProgramWindow;

namespace {

const QRgb landingBlue = 0xFF448AFF;
const QRgb loginBlue = 0xFF2196F3;
const QRgb outlineGrey = 0xFF9E9E9E; // department cards and the search fields
const QRgb pdfRed = 0xFFF44336;
const QRgb pdfBlue = 0xFF2196F3;
const QRgb toastGreen = 0xFF4CAF50;
const QRgb readerCanvas = 0xFFE6E6E6;
const QString Email = u"e2e.catalogue@example.com"_s;
const QString Password = u"Correct-Horse-9"_s;

// One department with one subject with one document, and one course with one topic.
QJsonObject catalogue(const QString &documentUrl)
{
    const QJsonObject date{{u"$timestamp"_s, u"2024-05-01T10:00:00Z"_s}};
    return QJsonObject{
        {u"notes/d1"_s, QJsonObject{{u"department"_s, u"Computer Science"_s}, {u"bannerUrl"_s, QString()}}},
        {u"notes/d1/subjects/s1"_s, QJsonObject{{u"subject"_s, u"Data Structures"_s}}},
        {u"notes/d1/subjects/s1/content/n1"_s, QJsonObject{{u"content"_s, u"Trees"_s},
                                                           {u"type"_s, u"pdf"_s},
                                                           {u"uploadedDate"_s, date},
                                                           {u"fileURL"_s, documentUrl}}},
        {u"Aptitude/c1"_s, QJsonObject{{u"course_name"_s, u"Quantitative"_s}, {u"bannerUrl"_s, QString()}}},
        {u"Aptitude/c1/topics/t1"_s,
         QJsonObject{{u"topic_name"_s, u"Ratios"_s}, {u"fileUrl"_s, u"file:///nonexistent/ratios.pdf"_s}}},
    };
}

// The search field: its outline's top and bottom lines, seen in a column near the window's right
// edge; empty when the page has none.
QRect searchField(const QImage &shot)
{
    const int x = shot.width() - 40;
    QList<int> lines;
    for (int y = 30; y < shot.height() && lines.size() < 2; ++y) {
        if ((shot.pixel(x, y) | 0xFF000000) == outlineGrey)
            lines.append(y);
    }
    if (lines.size() < 2 || lines[1] - lines[0] < 20)
        return {};
    return QRect(QPoint(16, lines[0]), QPoint(shot.width() - 17, lines[1]));
}

// Whether the window's top rows are white: the page's app bar reaches the top, with no title bar.
bool noTitleBar(const QImage &shot)
{
    for (int x = 0; x < shot.width(); ++x) {
        if ((shot.pixel(x, 6) | 0xFF000000) != 0xFFFFFFFF)
            return false;
    }
    return true;
}

// The longest vertical line of one colour between two columns.
QRect longestLine(const QImage &shot, QRgb colour, int fromX, int toX)
{
    QRect longest;
    for (int x = fromX; x < toX; ++x) {
        int start = -1;
        for (int y = 0; y <= shot.height(); ++y) {
            const bool on = y < shot.height() && (shot.pixel(x, y) | 0xFF000000) == colour;
            if (on && start < 0)
                start = y;
            if (!on && start >= 0) {
                if (y - start > longest.height())
                    longest = QRect(x, start, 1, y - start);
                start = -1;
            }
        }
    }
    return longest;
}

// The home screen with the dashboard, once the sign-in's toast has left it.
bool dashboardInView(const QImage &shot)
{
    return ProgramWindow::showsHomeScreen(shot) &&
           ProgramWindow::boxOf(shot, toastGreen, 0, shot.width()).isEmpty();
}

bool hasColour(const QImage &shot, QRgb colour, QRect area)
{
    return !ProgramWindow::boxOf(shot, colour, area.left(), area.right(), area.top()).isEmpty();
}

} // namespace

// The real program on its own X display, driven by synthetic input: from the dashboard through a
// department, a subject and a document to the reader, and from a course to its topics.
class TestCatalogueEndToEnd final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        const QString bin = qEnvironmentVariable("VELNOR_BIN_DIR");
        const QString store = m_data.path() + u"/localcloud"_s;
        QProcess addUser;
        addUser.start(bin + u"/velnor-cloud"_s, {u"add-user"_s, Email, u"--data"_s, store});
        addUser.write(Password.toUtf8() + '\n');
        addUser.closeWriteChannel();
        QVERIFY(addUser.waitForFinished(30000));
        QVERIFY2(addUser.exitCode() == 0, addUser.readAllStandardError().constData());

        QFile file(m_data.filePath(u"catalogue.json"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QString document = m_data.filePath(u"trees.pdf"_s);
        QVERIFY(velnor::testing::writePdf(document, 6, u"Trees"_s));
        file.write(QJsonDocument(catalogue(velnor::testing::fileUrl(document))).toJson());
        file.close();
        QProcess import;
        import.start(bin + u"/velnor-cloud"_s, {u"import"_s, file.fileName(), u"--data"_s, store});
        QVERIFY(import.waitForFinished(30000));
        QVERIFY2(import.exitCode() == 0, import.readAllStandardError().constData());

        const QString error = m_velnor.start(m_data.path());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        signIn();
    }

    void departmentToSubjectToNotesToTheReader()
    {
        QImage shot = m_velnor.waitForSteady(&dashboardInView);
        QVERIFY2(!shot.isNull(), "the dashboard did not come up");
        // The left edge of the department card's grey outline, just right of the sidebar; the card is
        // 140 wide.
        const QRect edge = longestLine(shot, outlineGrey, 236, 250);
        QVERIFY(edge.height() > 100);
        m_departmentCard = QRect(edge.left(), edge.top(), 140, edge.height());
        m_velnor.clickAt(m_departmentCard.center());

        // The subject page: title bar, app bar, search field, and the grid's first cell below it.
        shot = m_velnor.waitForSteady([](const QImage &s) {
            return !ProgramWindow::showsHomeScreen(s) && !noTitleBar(s) && !searchField(s).isEmpty();
        });
        QVERIFY2(!shot.isNull(), "the subject page did not come up");
        const QRect field = searchField(shot);
        const QRect firstCell = firstGridCell(shot.width(), field.bottom() + 1 + 16);
        m_velnor.clickAt(QPoint(firstCell.center().x(), firstCell.top() + firstCell.height() / 3));

        // The notes page: the document's red pdf glyph in its first card.
        shot =
            m_velnor.waitForSteady([firstCell](const QImage &s) { return hasColour(s, pdfRed, firstCell); });
        QVERIFY2(!shot.isNull(), "the notes page did not come up");
        m_velnor.clickAt(firstCell.center());

        // The reader: no notes card and no search field any more, under the title bar.
        shot = m_velnor.waitForSteady([firstCell](const QImage &s) {
            return !hasColour(s, pdfRed, firstCell) && searchField(s).isEmpty() && !noTitleBar(s);
        });
        QVERIFY2(!shot.isNull(), "the reader did not come up");

        // The document's pages on their grey canvas, and the keys reach them without a click first:
        // End moves the view to the last page.
        const QRect document(0, field.bottom(), shot.width(), shot.height() - field.bottom());
        shot = m_velnor.waitForSteady([document](const QImage &s) {
            return hasColour(s, readerCanvas, document) && hasColour(s, 0xFFFFFFFF, document);
        });
        QVERIFY2(!shot.isNull(), "the document's pages did not show on their canvas");
        m_velnor.key(u"End"_s);
        QVERIFY2(!m_velnor
                      .waitForSteady([&shot, document](const QImage &s) {
                          return s.copy(document) != shot.copy(document);
                      })
                      .isNull(),
                 "End did not move the document");

        // Back arrows lead to the notes, the subjects and the dashboard again.
        const QPoint backArrow(28, field.top() - 16 - 28);
        m_velnor.clickAt(backArrow);
        QVERIFY(
            !m_velnor.waitForSteady([firstCell](const QImage &s) { return hasColour(s, pdfRed, firstCell); })
                 .isNull());
        m_velnor.clickAt(backArrow);
        QVERIFY(!m_velnor
                     .waitForSteady([firstCell](const QImage &s) {
                         return !hasColour(s, pdfRed, firstCell) && !searchField(s).isEmpty();
                     })
                     .isNull());
        m_velnor.clickAt(backArrow);
        QVERIFY(!m_velnor.waitForSteady(&dashboardInView).isNull());
    }

    void courseToTopicsToTheReader()
    {
        QVERIFY(!m_departmentCard.isEmpty());
        // The course row stands under the department row: a 200-high row, a header, and the card.
        m_velnor.clickAt(m_departmentCard.center() + QPoint(0, 229));

        // The topics page draws no title bar: its white app bar reaches the window's top.
        QImage shot = m_velnor.waitForSteady(
            [](const QImage &s) { return noTitleBar(s) && !searchField(s).isEmpty(); });
        QVERIFY2(!shot.isNull(), "the topics page did not come up");
        const QRect field = searchField(shot);
        const QRect list(16, field.bottom() + 16, shot.width() - 32, 80);
        QVERIFY(hasColour(shot, pdfBlue, list));
        m_velnor.clickAt(list.center());

        shot = m_velnor.waitForSteady(
            [](const QImage &s) { return !noTitleBar(s) && searchField(s).isEmpty(); });
        QVERIFY2(!shot.isNull(), "the reader did not come up from the topic");
        QVERIFY(m_velnor.isRunning());
    }

private:
    void signIn()
    {
        QImage shot = m_velnor.waitForColour(landingBlue);
        QVERIFY2(!shot.isNull(), "the landing page did not come up");
        m_velnor.clickAt(ProgramWindow::inRightPanel(shot, landingBlue).center());
        shot = m_velnor.waitForColour(loginBlue);
        QVERIFY2(!shot.isNull(), "the sign-in screen did not come up");
        const QRect loginButton = ProgramWindow::inRightPanel(shot, loginBlue);
        // The e-mail field lies above the password field, which lies just above the button.
        m_velnor.clickAt(QPoint(loginButton.center().x(), loginButton.top() - 140));
        m_velnor.type(Email);
        m_velnor.key(u"Tab"_s);
        m_velnor.type(Password);
        m_velnor.clickAt(loginButton.center());
    }

    // The first cell of a five-column grid 16 in from the page's sides, its cells 1.5 times as wide as
    // high and 16 apart, whose top is `top`.
    static QRect firstGridCell(int pageWidth, int top)
    {
        const int width = (pageWidth - 32 - 4 * 16) / 5;
        return QRect(16, top, width, int(width / 1.5));
    }

    QTemporaryDir m_data;
    ProgramWindow m_velnor;
    QRect m_departmentCard;
};

QTEST_MAIN(TestCatalogueEndToEnd)
#include "tst_catalogue_end_to_end.moc"
