/*
 * Tests the support page: its texts, gaps and painted look, the three required fields checked only
 * on press, the grievance write and its snack bar, the focus after a write, the local ISO date
 * text, and the four link tiles. init() gives each test a started, empty fixture with a student
 * signed in, and tests that need a refused write sign out afterwards. openPage() places the page
 * in a plain window of fixed size. cleanup() deletes that window before the fixture. Tile launches
 * are observed through the opener's record or through a tap on the launcher's plugin channel.
 */
#include "MainScreens/Support.h"
#include "MainScreens/homepage.h"
#include "channel_tap.h"
#include "cloud_fixture.h"
#include "screen_looks.h"
#include "stub_opener.h"

#include "velnor/plugins/link_launcher.h"
#include "velnor/ui/circular_progress.h"
#include "velnor/ui/form_field.h"
#include "velnor/ui/navigator.h"
#include "velnor/ui/snack_bar.h"
#include "velnor/ui/text_field.h"
#include "velnor/ui/toast.h"

#include "await_sync.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace velnor::app;
using velnor::testing::CloudFixture;
using velnor::testing::StoredDocument;
using velnor::ui::FormField;
using velnor::ui::Navigator;
using velnor::ui::Route;
using velnor::ui::SnackBar;

namespace {

// Order matches messages(): name, email, grievance. Each name is also the prefix of a FormField
// object name, such as nameField.
const QStringList FieldNames{u"name"_s, u"email"_s, u"grievance"_s};
const QString Student = u"student@example.com"_s;

// Text of the snack bar SnackBar::current finds for this widget, or empty when it finds none.
QString snackText(const QWidget *anyWidget)
{
    const SnackBar *snack = SnackBar::current(anyWidget);
    return snack ? snack->text() : QString();
}

} // namespace

// The support page against the local service on a temporary folder; grievances are read back from
// the store itself, since students cannot read them. Links go to a stand-in for the desktop's opener.
class TestSupportPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void pageShowsItsTextsAndFields();
    void textsAsBuilt_data();
    void textsAsBuilt();
    void gapsAsBuilt_data();
    void gapsAsBuilt();
    void pageAsPainted();
    void anEmptySubmitShowsEveryMessageAndWritesNothing();
    void submissionsAreCheckedOnlyOnPress_data();
    void submissionsAreCheckedOnlyOnPress();
    void aMessageStaysWhileTheStudentTypes();
    void theSpinnerStandsCentredWhileWriting();
    void twoSubmissionsMakeTwoDocuments();
    void aFailedWriteKeepsTheTexts();
    void aPageLeftDuringTheWriteTouchesNothing();
    void theFocusStaysOnWhatTheStudentReached_data();
    void theFocusStaysOnWhatTheStudentReached();
    void grievanceDatesAreLocalIsoText_data();
    void grievanceDatesAreLocalIsoText();
    void tilesOpenTheirAddresses_data();
    void tilesOpenTheirAddresses();
    void anAddressThatCannotBeOpenedShowsNothing();
    void whatTheLauncherCannotOpenIsNeverOpened_data();
    void whatTheLauncherCannotOpenIsNeverOpened();
    void everyControlHasAName();

private:
    // The links default to supportLinks(); tests pass a modified copy to aim a tile at another
    // address.
    SupportPage *openPage(const SupportLinks &links = supportLinks());
    // Looks up the child named by the field name plus "Field"; callers expect it to exist.
    FormField *field(const QString &name) const;
    void type(const QString &name, const QString &text);
    void submit();
    QStringList messages() const;
    QList<StoredDocument> grievances();

    std::unique_ptr<CloudFixture> m_cloud;
    // The page sits in this window's layout, so deleting the window removes the page. In the
    // navigator test it holds the Navigator.
    QWidget *m_window = nullptr;
    // Not owning; it is cleared together with m_window, and the navigator test clears it once the
    // pane switch removes the page.
    SupportPage *m_page = nullptr;
};

void TestSupportPage::initTestCase()
{
    // The page's date text is local time; a zone far from UTC shows that it is.
    qputenv("TZ", "Asia/Kolkata");
}

void TestSupportPage::init()
{
    // Every test starts with an empty store and a signed-in student.
    m_cloud = std::make_unique<CloudFixture>();
    QVERIFY(m_cloud->importDocuments(QJsonObject{}));
    QVERIFY(m_cloud->start());
    QVERIFY(m_cloud->signInStudent(Student));
}

void TestSupportPage::cleanup()
{
    // Deleting the window also deletes the page it holds; the fixture is reset last.
    delete m_window;
    m_window = nullptr;
    m_page = nullptr;
    m_cloud.reset();
}

SupportPage *TestSupportPage::openPage(const SupportLinks &links)
{
    m_window = new QWidget;
    // pageAsPainted samples pixels at positions derived from the page width, which this size sets.
    m_window->resize(1000, 1400);
    auto *layout = new QVBoxLayout(m_window);
    // Zero margins make the page fill the window, so offsets such as 48 come from the page itself.
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new SupportPage(m_cloud->services(), links);
    layout->addWidget(m_page);
    m_window->show();
    // Returns null if the window never appears, so QVERIFY(openPage()) fails at once.
    if (!QTest::qWaitForWindowExposed(m_window))
        return nullptr;
    return m_page;
}

FormField *TestSupportPage::field(const QString &name) const
{
    return m_page->findChild<FormField *>(name + u"Field"_s);
}

void TestSupportPage::type(const QString &name, const QString &text)
{
    // Key clicks go to the inner editor of the field after it is given focus.
    QWidget *editor = field(name)->field()->editor();
    editor->setFocus();
    QTest::keyClicks(editor, text);
}

void TestSupportPage::submit()
{
    // A real mouse click, so the same path a user takes runs, including the check on press.
    QTest::mouseClick(m_page->findChild<QPushButton *>(u"submitButton"_s), Qt::LeftButton);
}

QStringList TestSupportPage::messages() const
{
    QStringList shown;
    // One entry per field, in FieldNames order; an empty string means that field shows no message.
    for (const QString &name : FieldNames)
        shown << field(name)->errorText();
    return shown;
}

QList<StoredDocument> TestSupportPage::grievances()
{
    return m_cloud->storedDocuments(u"Grievances"_s);
}

void TestSupportPage::pageShowsItsTextsAndFields()
{
    QVERIFY(openPage());
    QCOMPARE(m_page->findChild<QLabel *>(u"heading"_s)->text(), u"We're here to help!"_s);
    QCOMPARE(m_page->findChild<QLabel *>(u"subheading"_s)->text(),
             u"Feel free to reach out by submitting your grievance below."_s);
    QCOMPARE(field(u"name"_s)->field()->label(), u"Your Name"_s);
    QCOMPARE(field(u"email"_s)->field()->label(), u"Your Email"_s);
    velnor::ui::TextField *grievance = field(u"grievance"_s)->field();
    QCOMPARE(grievance->label(), u"Your Grievance"_s);

    // Five lines high whatever it holds; Enter starts a new line and longer text scrolls inside.
    const int height = grievance->height();
    type(u"grievance"_s, u"one"_s);
    // Nine lines: "one" plus eight Return and "line" pairs give eight newlines, while the height
    // measured before typing must not change.
    for (int line = 2; line <= 9; ++line) {
        QTest::keyClick(grievance->editor(), Qt::Key_Return);
        QTest::keyClicks(grievance->editor(), u"line"_s);
    }
    QCOMPARE(grievance->text().count(u'\n'), 8);
    QCOMPARE(grievance->height(), height);
    auto *editor = qobject_cast<QPlainTextEdit *>(grievance->editor());
    QVERIFY(editor);
    // QTRY because the scroll range updates after layout; a maximum above zero means the text
    // overflows and scrolls inside the field.
    QTRY_VERIFY(editor->verticalScrollBar()->maximum() > 0);
    // Typing alone never starts a submission.
    QVERIFY(!m_page->isSubmitting());
}

void TestSupportPage::textsAsBuilt_data()
{
    // Adds the columns the text-look check reads; each row gives a text or "#objectName", a pixel
    // size, a weight and a colour as qint64.
    velnor::testing::addTextLookColumns();
    const int semiBold = QFont::DemiBold;
    QTest::newRow("heading") << u"We're here to help!"_s << 36 << semiBold << qint64(0xDD000000);
    QTest::newRow("subheading") << u"Feel free to reach out by submitting your grievance below."_s << 18
                                << int(QFont::Normal) << qint64(0xFF757575);
    QTest::newRow("submit") << u"#submitButton"_s << 18 << int(QFont::Bold) << qint64(0xFFFFFFFF);
    for (const QString &tile : {u"Privacy Policy"_s, u"Terms and Conditions"_s, u"About Us"_s, u"Rate Us"_s})
        QTest::newRow(qPrintable(tile)) << tile << 18 << semiBold << -1LL;
}

void TestSupportPage::textsAsBuilt()
{
    QVERIFY(openPage());
    // An empty string means the current row matched; otherwise the string is the failure message.
    const QString fault = velnor::testing::textLookFault(m_page);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestSupportPage::gapsAsBuilt_data()
{
    velnor::testing::addGapColumns();
    QTest::newRow("heading to subheading") << u"#heading"_s << u"#subheading"_s << 12;
    QTest::newRow("subheading to name") << u"#subheading"_s << u"#nameField"_s << 50;
    QTest::newRow("name to e-mail") << u"#nameField"_s << u"#emailField"_s << 20;
    QTest::newRow("e-mail to grievance") << u"#emailField"_s << u"#grievanceField"_s << 20;
    QTest::newRow("grievance to submit") << u"#grievanceField"_s << u"^#submitButton"_s << 30;
    // Each tile keeps 10 above and below its box inside its own place.
    QTest::newRow("submit to the tiles") << u"^#submitButton"_s << u"#tile Privacy Policy"_s << 50;
    QTest::newRow("tile to tile") << u"#tile Privacy Policy"_s << u"#tile Terms and Conditions"_s << 0;
}

void TestSupportPage::gapsAsBuilt()
{
    QVERIFY(openPage());
    const QString fault = velnor::testing::gapFault(m_page);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestSupportPage::pageAsPainted()
{
    QVERIFY(openPage());
    const QImage image = m_page->grab().toImage();
    // Grey page, 48 in on the left and 32 + 20 down to the heading.
    QCOMPARE(image.pixel(10, 10), 0xFFFAFAFAu);
    auto *heading = m_page->findChild<QLabel *>(u"heading"_s);
    QCOMPARE(heading->mapTo(m_page, QPoint(0, 0)), QPoint(48, 52));
    // Equal margins on both sides: with the 1000-wide window the heading is 1000 − 96 = 904 wide.
    QCOMPARE(heading->width(), m_page->width() - 2 * 48);
    // The blue button keeps to the left edge of the column.
    auto *button = m_page->findChild<QPushButton *>(u"submitButton"_s);
    QCOMPARE(button->mapTo(m_page, QPoint(0, 0)).x(), 48);
    // Sampled 12 pixels in from the button's left edge at mid-height, inside its fill.
    QCOMPARE(image.pixel(button->mapTo(m_page, QPoint(12, button->height() / 2))), 0xFF448AFFu);
    // A white tile box 10 below the top of its place, as wide as the column.
    auto *tile = m_page->findChild<QWidget *>(u"tile About Us"_s);
    const QPoint corner = tile->mapTo(m_page, QPoint(0, 0));
    // Four pixels below the box's top edge (place top + 10) must be white and three above it must
    // not be, which fixes the box 10 down within its place.
    QCOMPARE(image.pixel(m_page->width() / 2, corner.y() + 10 + 4), 0xFFFFFFFFu);
    QCOMPARE(image.pixel(m_page->width() / 2, corner.y() + 10 - 3) == 0xFFFFFFFFu, false);
}

void TestSupportPage::anEmptySubmitShowsEveryMessageAndWritesNothing()
{
    QVERIFY(openPage());
    // Pressed with all three fields still empty.
    submit();
    QCOMPARE(messages(), (QStringList{u"Please enter your name"_s, u"Please enter your email"_s,
                                      u"Please enter your grievance"_s}));
    // Nothing was started: no spinner, no snack bar, no document.
    QVERIFY(!m_page->isSubmitting());
    QVERIFY(m_page->findChild<QPushButton *>(u"submitButton"_s)->isVisible());
    QCOMPARE(snackText(m_page), QString());
    QCOMPARE(grievances().size(), 0);
}

void TestSupportPage::submissionsAreCheckedOnlyOnPress_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("expectedMessages");

    // Three empty strings: no field shows a message.
    const QStringList none{QString(), QString(), QString()};
    QTest::newRow("all filled") << u"Asha"_s << u"asha@example.com"_s << u"The notes do not open."_s << none;
    // Whitespace counts as filled: no message appears, and the stored texts keep the spaces
    // exactly.
    QTest::newRow("blanks pass and stay as typed") << u"   "_s << u" "_s << u"  "_s << none;
    // The email is checked only for presence, not form, and the trailing space in the name is
    // stored as typed.
    QTest::newRow("any e-mail form") << u"Ravi "_s << u"not an address"_s << u"x"_s << none;
    QTest::newRow("no name") << QString() << u"r@example.com"_s << u"x"_s
                             << QStringList{u"Please enter your name"_s, QString(), QString()};
    QTest::newRow("no grievance") << u"Ravi"_s << u"r@example.com"_s << QString()
                                  << QStringList{QString(), QString(), u"Please enter your grievance"_s};
}

void TestSupportPage::submissionsAreCheckedOnlyOnPress()
{
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, message);
    QFETCH(QStringList, expectedMessages);

    QVERIFY(openPage());
    type(u"name"_s, name);
    type(u"email"_s, email);
    type(u"grievance"_s, message);
    QCOMPARE(messages(), (QStringList{QString(), QString(), QString()})); // nothing checked while typing
    submit();
    QCOMPARE(messages(), expectedMessages);

    // All messages empty means the write should go ahead.
    if (expectedMessages.join(QString()).isEmpty()) {
        QTRY_COMPARE(snackText(m_page), u"Grievance submitted successfully!"_s);
        // The success snack bar stays for 4000 ms.
        QCOMPARE(SnackBar::current(m_page)->duration(), 4000ms);
        const QList<StoredDocument> stored = grievances();
        QCOMPARE(stored.size(), 1);
        // Exactly these four fields and no others; date is added by the page, not typed.
        QCOMPARE(stored.constFirst().fields.keys(),
                 (QStringList{u"date"_s, u"email"_s, u"message"_s, u"name"_s}));
        QCOMPARE(stored.constFirst().text(u"name"_s), name);
        QCOMPARE(stored.constFirst().text(u"email"_s), email);
        QCOMPARE(stored.constFirst().text(u"message"_s), message);
        // The fields are cleared and show no message; the button is back.
        for (const QString &fieldName : FieldNames)
            QCOMPARE(field(fieldName)->field()->text(), QString());
        QCOMPARE(messages(), (QStringList{QString(), QString(), QString()}));
        QVERIFY(!m_page->isSubmitting());
    } else {
        // A failed check starts nothing and writes nothing.
        QVERIFY(!m_page->isSubmitting());
        QCOMPARE(grievances().size(), 0);
    }
}

void TestSupportPage::aMessageStaysWhileTheStudentTypes()
{
    QVERIFY(openPage());
    submit();
    type(u"name"_s, u"Asha"_s);
    // After an empty press, typing a name leaves its message in place; messages change only on the
    // next press.
    QCOMPARE(field(u"name"_s)->errorText(), u"Please enter your name"_s);
    type(u"email"_s, u"a@example.com"_s);
    type(u"grievance"_s, u"Hello"_s);
    submit();
    // The second press, with every field filled, clears all three messages at once.
    QCOMPARE(messages(), (QStringList{QString(), QString(), QString()}));
    QTRY_VERIFY(!m_page->isSubmitting());
}

void TestSupportPage::theSpinnerStandsCentredWhileWriting()
{
    QVERIFY(openPage());
    type(u"name"_s, u"Asha"_s);
    type(u"email"_s, u"a@example.com"_s);
    type(u"grievance"_s, u"Hello"_s);
    submit();
    // Checked right after the click: the page is already submitting before the write replies.
    QVERIFY(m_page->isSubmitting());
    auto *button = m_page->findChild<QPushButton *>(u"submitButton"_s);
    auto *spinner = m_page->findChild<velnor::ui::CircularProgress *>(u"submitProgress"_s);
    // While writing, the button is hidden and the spinner stands in its place.
    QVERIFY(!button->isVisible());
    QVERIFY(spinner->isVisible());
    // Centred across the column the fields span, not at the button's left edge.
    QWidget *column = field(u"name"_s);
    const auto centreX = [this](QWidget *widget) {
        return widget->mapTo(m_page, widget->rect().center()).x();
    };
    // QTRY because the spinner's place may settle after a layout pass; one pixel of tolerance
    // allows for rounding.
    QTRY_VERIFY2(qAbs(centreX(spinner) - centreX(column)) <= 1,
                 qPrintable(u"%1 vs %2"_s.arg(centreX(spinner)).arg(centreX(column))));

    QTRY_VERIFY(!m_page->isSubmitting());
    QVERIFY(button->isVisible());
    QVERIFY(!spinner->isVisible());
    // Once the write ends, the button is back at the column's left edge, at the same x as the name
    // field.
    QCOMPARE(button->mapTo(m_page, QPoint()).x(), column->mapTo(m_page, QPoint()).x());
}

void TestSupportPage::twoSubmissionsMakeTwoDocuments()
{
    QVERIFY(openPage());
    // Each pass types into fields that the previous success cleared.
    for (int i = 0; i < 2; ++i) {
        type(u"name"_s, u"Asha"_s);
        type(u"email"_s, u"a@example.com"_s);
        type(u"grievance"_s, u"Same text"_s);
        submit();
        QTRY_VERIFY(!m_page->isSubmitting());
    }
    const QList<StoredDocument> stored = grievances();
    QCOMPARE(stored.size(), 2);
    // Two writes give two document ids even when the texts are identical.
    QVERIFY(stored.at(0).id != stored.at(1).id);
    // yyyy-MM-ddTHH:mm:ss.zzz, with three optional further digits for microseconds and no zone
    // suffix.
    const QRegularExpression iso(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})?$"_s);
    for (const StoredDocument &document : stored)
        QVERIFY2(iso.match(document.text(u"date"_s)).hasMatch(), qPrintable(document.text(u"date"_s)));
    // Distinct dates: each write takes its own time stamp.
    QVERIFY(stored.at(0).text(u"date"_s) != stored.at(1).text(u"date"_s));
}

void TestSupportPage::aFailedWriteKeepsTheTexts()
{
    QVERIFY(openPage());
    // Nobody signed in: the database refuses the write.
    QVERIFY(m_cloud->signOut());
    type(u"name"_s, u"Asha"_s);
    type(u"email"_s, u"a@example.com"_s);
    type(u"grievance"_s, u"Hello"_s);
    submit();
    QTRY_VERIFY(snackText(m_page).startsWith(u"Error submitting grievance: "_s));
    // The refused write's error code appears in the snack text.
    QVERIFY2(snackText(m_page).contains(u"permission-denied"_s), qPrintable(snackText(m_page)));
    QTRY_VERIFY(!m_page->isSubmitting());
    // All three typed texts stay for another try, and the button returns.
    QCOMPARE(field(u"name"_s)->field()->text(), u"Asha"_s);
    QCOMPARE(field(u"email"_s)->field()->text(), u"a@example.com"_s);
    QCOMPARE(field(u"grievance"_s)->field()->text(), u"Hello"_s);
    QVERIFY(m_page->findChild<QPushButton *>(u"submitButton"_s)->isVisible());
}

void TestSupportPage::aPageLeftDuringTheWriteTouchesNothing()
{
    // This time the page is opened through the home screen, so a pane switch can take it away
    // during the write.
    auto *navigator = new Navigator;
    // Stored in m_window so that cleanup deletes the navigator and the home screen under it.
    m_window = navigator;
    navigator->resize(1280, 900);
    const AppServices services = m_cloud->services();
    // The lambda captures services by value; the navigator builds the HomeScreen from it when the
    // route is pushed.
    navigator->push(Route::page([services] { return new HomeScreen(services); }));
    navigator->show();
    QVERIFY(QTest::qWaitForWindowExposed(navigator));
    auto *home = qobject_cast<HomeScreen *>(navigator->topPage());
    // A click at 5,5 inside the support menu entry makes the support page the current pane.
    QTest::mouseClick(home->findChild<QWidget *>(u"menuSupport"_s), Qt::LeftButton, {}, QPoint(5, 5));
    m_page = qobject_cast<SupportPage *>(home->currentPane());
    QVERIFY(m_page);

    type(u"name"_s, u"Asha"_s);
    type(u"email"_s, u"a@example.com"_s);
    type(u"grievance"_s, u"Left behind"_s);
    submit();
    QVERIFY(m_page->isSubmitting());
    QTest::mouseClick(home->findChild<QWidget *>(u"menuDashboard"_s), Qt::LeftButton, {}, QPoint(5, 5));
    // The switch removes the support page, which the last check confirms, so the pointer is
    // dropped here.
    m_page = nullptr;

    // The write still completes.
    QTRY_COMPARE(grievances().size(), 1);
    // A later reply on the same channel comes after the write's own: by then any reaction to it ran.
    awaitSync(services.db->collection(u"Carousel Ads"_s).get());
    // The reply to the write left behind shows no snack bar on the home screen.
    QCOMPARE(snackText(home), QString());
    // No support page remains under the home screen.
    QVERIFY(!home->findChild<SupportPage *>());
}

void TestSupportPage::theFocusStaysOnWhatTheStudentReached_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("focusedAfter");
    QTest::newRow("sent: back to the first field") << true << u"nameField"_s;
    // Nobody signed in: the write is refused and the texts stay for another try.
    QTest::newRow("refused: back to the button") << false << u"submitButton"_s;
}

void TestSupportPage::theFocusStaysOnWhatTheStudentReached()
{
    QFETCH(bool, signedIn);
    QFETCH(QString, focusedAfter);
    QVERIFY(openPage());
    // Focus checks need an active window, not only an exposed one.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    if (!signedIn)
        QVERIFY(m_cloud->signOut());
    type(u"name"_s, u"Asha"_s);
    type(u"email"_s, u"a@example.com"_s);
    type(u"grievance"_s, u"Hello"_s);
    auto *button = m_page->findChild<QPushButton *>(u"submitButton"_s);
    // Reaches the button by tab-focus reason, and Space then presses it from the keyboard.
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Space);
    QVERIFY(m_page->isSubmitting());
    // While the button stands hidden the focus is nowhere, not on the next control.
    QCOMPARE(QApplication::focusWidget(), nullptr);
    QTRY_VERIFY(!m_page->isSubmitting());
    QWidget *expected = m_page->findChild<QWidget *>(focusedAfter);
    QVERIFY(expected);
    QWidget *focused = QApplication::focusWidget();
    // Focus may rest on a child of the expected widget, such as the editor inside nameField; on
    // failure the message gives the focused widget's object name and class.
    QVERIFY2(focused && (focused == expected || expected->isAncestorOf(focused)),
             focused ? qPrintable(focused->objectName() + u" "_s +
                                  QString::fromLatin1(focused->metaObject()->className()))
                     : "no focus");
}

void TestSupportPage::grievanceDatesAreLocalIsoText_data()
{
    QTest::addColumn<QDateTime>("local");
    QTest::addColumn<int>("micros"); // after the milliseconds
    QTest::addColumn<QString>("expected");

    // 07:08:09.012 local time; the rows add microseconds beyond the milliseconds.
    const QDateTime morning(QDate(2024, 3, 5), QTime(7, 8, 9, 12), Qt::LocalTime);
    QTest::newRow("no microseconds") << morning << 0 << u"2024-03-05T07:08:09.012"_s;
    QTest::newRow("microseconds") << morning << 345 << u"2024-03-05T07:08:09.012345"_s;
    // One microsecond becomes 012001: once any microseconds exist, six fractional digits are
    // shown.
    QTest::newRow("one microsecond") << morning << 1 << u"2024-03-05T07:08:09.012001"_s;
    // A whole second with no microseconds still shows three digits: .000.
    QTest::newRow("a whole second") << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59), Qt::LocalTime) << 0
                                    << u"2023-12-31T23:59:59.000"_s;
    QTest::newRow("midnight, microseconds only")
        << QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::LocalTime) << 7 << u"2024-01-01T00:00:00.000007"_s;
}

void TestSupportPage::grievanceDatesAreLocalIsoText()
{
    QFETCH(QDateTime, local);
    QFETCH(int, micros);
    QFETCH(QString, expected);
    // Milliseconds since the epoch for the local time plus the row's microseconds, e.g. 09.012
    // plus 345 µs gives 09.012345.
    const std::chrono::system_clock::time_point when{std::chrono::milliseconds(local.toMSecsSinceEpoch()) +
                                                     std::chrono::microseconds(micros)};
    // grievanceDate must give local time, which the zone set in initTestCase makes visible.
    QCOMPARE(grievanceDate(when), expected);
}

void TestSupportPage::tilesOpenTheirAddresses_data()
{
    QTest::addColumn<QString>("tile");
    QTest::addColumn<QString>("address");

    const SupportLinks links = supportLinks();
    // Privacy and terms share one address.
    QTest::newRow("privacy") << u"Privacy Policy"_s << links.legalPages;
    QTest::newRow("terms, the same legal pages") << u"Terms and Conditions"_s << links.legalPages;
    QTest::newRow("about") << u"About Us"_s << links.website;
    QTest::newRow("rate") << u"Rate Us"_s << links.storeListing;
}

void TestSupportPage::tilesOpenTheirAddresses()
{
    QFETCH(QString, tile);
    QFETCH(QString, address);
    // Lives for the whole test and records each address opened.
    StubOpener opener;
    QVERIFY(openPage());
    auto *button = m_page->findChild<QAbstractButton *>(u"tile "_s + tile);
    QVERIFY(button);
    // Tiles show a pointing-hand cursor.
    QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(button, Qt::LeftButton);
    // One click opens exactly one address, the row's.
    QTRY_COMPARE(opener.opened(), QStringList{address});
    QCOMPARE(snackText(m_page), QString());
}

void TestSupportPage::anAddressThatCannotBeOpenedShowsNothing()
{
    StubOpener opener;
    SupportLinks links = supportLinks();
    // A file address on the privacy tile, which this test expects never to be opened.
    links.legalPages = u"file:///etc/passwd"_s;
    QVERIFY(openPage(links));
    QTest::mouseClick(m_page->findChild<QAbstractButton *>(u"tile Privacy Policy"_s), Qt::LeftButton);
    QTest::mouseClick(m_page->findChild<QAbstractButton *>(u"tile About Us"_s), Qt::LeftButton);
    // The launches run in order: once the second has opened, the first has ended.
    QTRY_COMPARE(opener.opened(), QStringList{links.website});
    QCOMPARE(snackText(m_page), QString());
    // Neither a snack bar nor a toast reports the unopened address.
    QVERIFY(m_window->findChildren<velnor::ui::Toast *>().isEmpty());
}

void TestSupportPage::whatTheLauncherCannotOpenIsNeverOpened_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("hasOpener");
    QTest::newRow("an address it refuses") << u"file:///etc/passwd"_s << true;
    QTest::newRow("a system with no opener") << supportLinks().website << false;
}

// The launcher's real plugin answers "cannot launch": the page asks it to open nothing and shows
// nothing. What reaches the plugin is watched on the way.
void TestSupportPage::whatTheLauncherCannotOpenIsNeverOpened()
{
    QFETCH(QString, address);
    QFETCH(bool, hasOpener);
    // Watches the launcher plugin's channel and records each call that passes through it.
    velnor::testing::ChannelTap tap(m_cloud->pluginMessenger(), "LinkLauncherChannel", "LinkLauncherPlugin",
                                    &LinkLauncherPluginRegisterWithRegistrar);
    // The row picks the mode: NoOpener for the system with no opener, Recording otherwise.
    StubOpener opener(hasOpener ? StubOpener::Mode::Recording : StubOpener::Mode::NoOpener);
    SupportLinks links = supportLinks();
    links.legalPages = address;
    QVERIFY(openPage(links));
    QTest::mouseClick(m_page->findChild<QAbstractButton *>(u"tile Privacy Policy"_s), Qt::LeftButton);
    // Waits for the page's first call, which must be canLaunch.
    QTRY_VERIFY(!tap.calls().isEmpty());
    QVERIFY2(tap.calls().first().startsWith(u"canLaunch"_s), qPrintable(tap.calls().first()));

    // Two later round trips on the channel: an opening the page asked for on hearing "no" would
    // have reached the plugin before the second of them.
    const QString later = u"https://example.com/later"_s;
    awaitSync(m_cloud->services().links->canLaunch(later));
    awaitSync(m_cloud->services().links->canLaunch(later));
    for (const QString &call : tap.calls())
        QVERIFY2(!call.startsWith(u"launch"_s), qPrintable(call));
    // Three calls in all, the page's canLaunch and the two later ones, so no launch was sent in
    // between.
    QCOMPARE(tap.calls().size(), 3);
    // Nothing reached the opener, and no snack bar or toast appeared.
    QCOMPARE(opener.opened(), QStringList());
    QCOMPARE(snackText(m_page), QString());
    QVERIFY(m_window->findChildren<velnor::ui::Toast *>().isEmpty());
}

void TestSupportPage::everyControlHasAName()
{
    QVERIFY(openPage());
    const QList<QWidget *> widgets = m_page->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // Hidden widgets and widgets that never take focus are skipped.
        if (!widget->isVisible() || widget->focusPolicy() == Qt::NoFocus)
            continue;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible);
        // Every remaining widget must report a non-empty accessible name; on failure the message
        // gives its class name.
        QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), widget->metaObject()->className());
    }
}

QTEST_MAIN(TestSupportPage)
#include "tst_support_page.moc"
