/*
 * Tests SubjectPage against a fixed catalogue served by CataloguePageFixture. Each test opens a
 * page for a department name, waits on its result area, then checks the cards, messages, search
 * field, grid and card layout. initTestCase starts the fixture once and answers a
 * "NotificationChannel" method channel, counting "setListeners" calls in m_registrations. That
 * count is kept for the whole run. init and cleanup give each test its own window, while the
 * catalogue and the channel are shared by all tests.
 */
#include "Card_Widgets/ModernSubjectCard.h"
#include "MainScreens/card_name_label.h"
#include "RedirectedPages/NotesPage.h"
#include "RedirectedPages/subject.h"
#include "Reusable_Widget/WindowsTitleBar.h"
#include "catalogue_pages.h"
#include "screen_frame.h"

#include "velnor/engine/method_channel.h"
#include "velnor/toolkit/notifications.h"
#include "velnor/ui/app_bar.h"
#include "velnor/ui/back_button.h"

#include <QLabel>
#include <QPointer>

using namespace Qt::StringLiterals;
using namespace velnor::app;
using velnor::testing::cardAt;
using velnor::testing::CataloguePageFixture;
using velnor::testing::searchFor;
using velnor::testing::waitForResult;

namespace {

// Two departments named alike (the first by identifier wins), one without subjects. Subjects come
// back by identifier: s1 .. s5.
QJsonObject catalogue()
{
    // Keys read as paths, with departments under notes/<id> and their subjects under
    // notes/<id>/subjects/<id>. s3 has no subject field and s4 holds a number, so both feed the
    // "Unknown Subject" expectations. d3 has no subjects and so gives the empty-department
    // message.
    return QJsonObject{
        {u"notes/d1"_s, QJsonObject{{u"department"_s, u"Computer Science"_s}}},
        {u"notes/d1/subjects/s1"_s, QJsonObject{{u"subject"_s, u"Data Structures"_s}}},
        {u"notes/d1/subjects/s2"_s, QJsonObject{{u"subject"_s, u"algorithms"_s}}},
        {u"notes/d1/subjects/s3"_s, QJsonObject{}},
        {u"notes/d1/subjects/s4"_s, QJsonObject{{u"subject"_s, 42}}},
        {u"notes/d1/subjects/s5"_s, QJsonObject{{u"subject"_s, u"Operating Systems"_s}}},
        {u"notes/d2"_s, QJsonObject{{u"department"_s, u"Computer Science"_s}}},
        {u"notes/d2/subjects/x"_s, QJsonObject{{u"subject"_s, u"Of The Second Department"_s}}},
        {u"notes/d3"_s, QJsonObject{{u"department"_s, u"Mechanical"_s}}},
    };
}

// Reads each ModernSubjectCard's subjectName in the order shownTexts returns them, so tests that
// compare this list check both the order and the count.
QStringList shownNames(const SubjectPage *page)
{
    return velnor::testing::shownTexts<ModernSubjectCard>(
        page, [](const ModernSubjectCard *card) { return card->subjectName(); });
}

} // namespace

class TestSubjectPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A failure in initTestCase stops the whole class, so no test runs against a fixture that
        // failed to start.
        QVERIFY(m_pages.start(catalogue()));
        // Cards register the notification handlers; this stands in for the component that takes them.
        m_notifications = std::make_unique<velnor::engine::MethodChannel>(m_pages.cloud().unservedMessenger(),
                                                                          u"NotificationChannel"_s);
        // Every call is answered with success, but only "setListeners" is counted. The counter is
        // only ever incremented, so it covers pages opened by every earlier test too.
        m_notifications->setMethodCallHandler(
            [this](const velnor::engine::MethodCall &call, velnor::engine::MethodResult result) {
                if (call.method == u"setListeners"_s)
                    ++m_registrations;
                result.success(true);
            });
    }

    // The 1100 by 700 size is the one at which the grid's column count and cell ratio are checked
    // below.
    void init() { QVERIFY(m_pages.openWindow(QSize(1100, 700))); }
    void cleanup() { m_pages.closeWindow(); }
    void cleanupTestCase()
    {
        // The reset comes before stop, the reverse of setup, so the channel goes while the
        // messenger it was made on still exists.
        m_notifications.reset();
        m_pages.stop();
    }

    void showsTheFirstDepartmentsSubjectsInDatabaseOrder()
    {
        SubjectPage *page = open(u"Computer Science"_s);
        QVERIFY(page->findChild<WindowTitleBar *>());
        QCOMPARE(page->appBar()->title(), u"Computer Science"_s);
        QVERIFY(page->appBar()->backButton()->isVisible());
        QCOMPARE(page->searchField()->hint(), u"Search Subjects..."_s);
        // Cards are read only after the result area has a result, so the names come from the
        // finished read.
        QVERIFY(waitForResult(page->resultArea()));
        // A missing name and a name that is no text both read "Unknown Subject".
        QCOMPARE(shownNames(page), (QStringList{u"Data Structures"_s, u"algorithms"_s, u"Unknown Subject"_s,
                                                u"Unknown Subject"_s, u"Operating Systems"_s}));
        auto *grid = qobject_cast<velnor::ui::LazyGrid *>(page->resultArea()->content());
        // The grid has five columns with 16-pixel gaps both ways at this window size.
        QCOMPARE(grid->columns(), 5);
        QCOMPARE(grid->horizontalSpacing(), 16);
        QCOMPARE(grid->verticalSpacing(), 16);
        const QRect cell = grid->cellRect(0);
        // Cells are 3:2, with 2 pixels allowed for rounding. A 120-pixel-high cell must be 178 to
        // 182 wide.
        QVERIFY(qAbs(cell.width() - 1.5 * cell.height()) <= 2);
        // Cards keep the department and identifier they were built from. Index 2 is the nameless
        // s3, so only its identifier tells it apart from s4.
        QCOMPARE(cardAt<ModernSubjectCard>(page, 0)->deptName(), u"Computer Science"_s);
        QCOMPARE(cardAt<ModernSubjectCard>(page, 2)->subjectDocId(), u"s3"_s);
    }

    void filtersAsTyped_data()
    {
        // Each row gives the text typed, the names expected in order, and the expected message. An
        // empty string means no message is shown.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("message");
        QTest::newRow("capitals find lower case") << u"ALGO"_s << QStringList{u"algorithms"_s} << QString();
        QTest::newRow("lower case finds capitals")
            << u"data"_s << QStringList{u"Data Structures"_s} << QString();
        QTest::newRow("inside the name") << u"ting sys"_s << QStringList{u"Operating Systems"_s} << QString();
        // "unknown" matches the placeholder, so filtering works on displayed names: s3 and s4 both
        // match.
        QTest::newRow("unknown finds the unnamed")
            << u"unknown"_s << QStringList{u"Unknown Subject"_s, u"Unknown Subject"_s} << QString();
        QTest::newRow("no match") << u"zebra"_s << QStringList()
                                  << u"No subjects found for this department."_s;
    }

    void filtersAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        QFETCH(QString, message);
        SubjectPage *page = open(u"Computer Science"_s);
        QVERIFY(waitForResult(page->resultArea()));
        // Every keystroke reads again: the spinner first, then the new result.
        const QString fault = searchFor(page, typed);
        // searchFor returns a description of what went wrong, or an empty string, and QVERIFY2
        // prints that description.
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(page->resultArea()->message(), message);
        QCOMPARE(shownNames(page), names);
        // The typed text must still be in the field after the grid is rebuilt.
        QCOMPARE(page->searchField()->text(), typed);
    }

    void pageMessages_data()
    {
        QTest::addColumn<QString>("deptName");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such department") << u"Unknown Department"_s << u"Department not found."_s;
        QTest::newRow("department without subjects")
            << u"Mechanical"_s << u"No subjects found for this department."_s;
    }

    void pageMessages()
    {
        QFETCH(QString, deptName);
        QFETCH(QString, message);
        SubjectPage *page = open(deptName);
        QVERIFY(waitForResult(page->resultArea()));
        QCOMPARE(page->resultArea()->message(), message);
        // Whether the department is missing or has no subjects, no content widget is left behind
        // the message.
        QVERIFY(!page->resultArea()->content());
    }

    void aFailedReadShowsTheClientsText()
    {
        // The fixture supplies the text the client gives for a failed read of "notes", and the
        // page must show it after "Error: ".
        const QString failure = m_pages.signedOutFailure(u"notes"_s);
        // If this text were empty, the comparison below would pass on a bare "Error: ".
        QVERIFY(!failure.isEmpty());
        SubjectPage *page = open(u"Computer Science"_s);
        QVERIFY(waitForResult(page->resultArea()));
        QCOMPARE(page->resultArea()->message(), u"Error: "_s + failure);
        // The field stays usable and the next keystroke tries again.
        QVERIFY(m_pages.cloud().signInStudent(CataloguePageFixture::kStudent));
        QTest::keyClicks(page->searchField()->editor(), u"o"_s);
        QVERIFY(waitForResult(page->resultArea()));
        // The search is case-insensitive, so "o" matches algorithms, both Unknown Subject cards
        // and Operating Systems, which is four. Data Structures has no o.
        QCOMPARE(shownNames(page).size(), 4);
    }

    void aLateResultOfAnEarlierKeystrokeIsNeverShown()
    {
        SubjectPage *page = open(u"Computer Science"_s);
        QVERIFY(waitForResult(page->resultArea()));
        QList<QStringList> shown;
        // Records each switch the result area makes, a grid by its card count and a message by its
        // text. Other states are ignored.
        connect(page->resultArea(), &ResultArea::showingChanged, page, [&] {
            if (page->resultArea()->showing() == ResultArea::Showing::Content)
                shown.append(QStringList{u"grid of"_s, QString::number(shownNames(page).size())});
            else if (page->resultArea()->showing() == ResultArea::Showing::Message)
                shown.append(QStringList{page->resultArea()->message()});
        });
        // Three builds start before any reply can arrive: "a" keeps four subjects, "al" one, "alz" none.
        QTest::keyClicks(page->searchField()->editor(), u"al"_s);
        // "al" is typed as two keystrokes, so builds for "a" and for "al" both start.
        QVERIFY(waitForResult(page->resultArea()));
        QTest::keyClicks(page->searchField()->editor(), u"z"_s);
        // The backspace brings the field back to "al" after "alz".
        QTest::keyClick(page->searchField()->editor(), Qt::Key_Backspace);
        QVERIFY(waitForResult(page->resultArea()));
        // Let any reply still under way arrive: a page opened now has its own two reads answered after
        // those of the earlier builds.
        SubjectPage *other = open(u"Computer Science"_s);
        QVERIFY(waitForResult(other->resultArea()));
        // Only the two "al" grids ever show. The four-card grid for "a" and the message for "alz"
        // never appear, though both builds started.
        QCOMPARE(shown, (QList<QStringList>{{u"grid of"_s, u"1"_s}, {u"grid of"_s, u"1"_s}}));
        QCOMPARE(shownNames(page), QStringList{u"algorithms"_s});
    }

    void aResultArrivingAfterThePopIsDropped()
    {
        // QPointer becomes null once the page is deleted, so QTRY_VERIFY waits until the pop has
        // really destroyed it, with its read still outstanding.
        QPointer<SubjectPage> page = open(u"Computer Science"_s);
        m_pages.navigator()->pop();
        QTRY_VERIFY(!page);
        SubjectPage *next = open(u"Computer Science"_s);
        QVERIFY(waitForResult(next->resultArea()));
        // The next page must still show all five subjects, whatever the dropped page's reply did.
        QCOMPARE(shownNames(next).size(), 5);
    }

    void cardOpensItsNotesAndTheSearchSurvivesTheReturn()
    {
        SubjectPage *page = open(u"Computer Science"_s);
        QVERIFY(waitForResult(page->resultArea()));
        // "unknown" leaves s3 and s4. Card 0 is s3, whose identifier the notes page must receive.
        QTest::keyClicks(page->searchField()->editor(), u"unknown"_s);
        QVERIFY(waitForResult(page->resultArea()));
        ModernSubjectCard *card = cardAt<ModernSubjectCard>(page, 0);
        QCOMPARE(card->accessibleName(), u"Unknown Subject"_s);
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 20));
        // The top page is read only once the push transition has ended.
        QTRY_VERIFY(!m_pages.navigator()->isTransitioning());
        auto *notes = qobject_cast<NotesPage *>(m_pages.navigator()->topPage());
        QVERIFY(notes);
        QCOMPARE(notes->subjectName(), u"Unknown Subject"_s);
        QCOMPARE(notes->deptName(), u"Computer Science"_s);
        QCOMPARE(notes->subjectDocId(), u"s3"_s);

        QTest::mouseClick(notes->appBar()->backButton(), Qt::LeftButton);
        // The same page object returns to the top, and its field still holds the filter.
        QTRY_COMPARE(m_pages.navigator()->topPage(), page);
        QCOMPARE(page->searchField()->text(), u"unknown"_s);
    }

    void theNotificationHandlersAreRegisteredOnce()
    {
        SubjectPage *page = open(u"Computer Science"_s);
        QVERIFY(waitForResult(page->resultArea()));
        // No card may still read "<not built>" before the rebuild below starts.
        QTRY_VERIFY(!shownNames(page).contains(u"<not built>"_s));
        // A rebuild makes its cards afresh.
        const QString fault = searchFor(page, u"y"_s);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // Among the shown names, only "Operating Systems" contains a y.
        QTRY_COMPARE(shownNames(page), QStringList{u"Operating Systems"_s});
        // The channel answers in order: once this call has its answer, every registration sent
        // before it has arrived.
        QVERIFY(awaitSync(velnor::toolkit::Notifications::isNotificationAllowed()));
        // One registration in all, even though this and earlier tests built many cards and a
        // rebuild made new ones.
        QCOMPARE(m_registrations, 1);
    }

    void frameAndSearchAsBuilt()
    {
        SubjectPage *page = open(u"Computer Science"_s);
        QVERIFY(page);
        QTRY_VERIFY(!m_pages.navigator()->isTransitioning());
        QString fault = velnor::testing::frameFault(page, false);
        // A non-empty result from either check is printed as the failure.
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        fault = velnor::testing::searchPageFault(page, page->searchField(), page->resultArea(),
                                                 u"Search Subjects..."_s);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    void cardTextsAsBuilt_data()
    {
        // Each row names a card part followed by its expected text properties, in the columns
        // addCardTextColumns defines.
        velnor::testing::addCardTextColumns();
        QTest::newRow("name") << u"name"_s << 16 << int(QFont::Bold) << qint64(0xDD000000);
        QTest::newRow("byline") << u"byline"_s << 12 << -1 << qint64(0x8A000000);
    }

    void cardTextsAsBuilt()
    {
        SubjectPage *page = open(u"Computer Science"_s);
        QVERIFY(waitForResult(page->resultArea()));
        ModernSubjectCard *card = cardAt<ModernSubjectCard>(page, 0);
        QVERIFY(card);
        const QString fault = velnor::testing::cardTextFault([card](const QString &part) -> QWidget * {
            // "name" maps to nameLabel, and any other part maps to bylineLabel.
            return part == "name"_L1 ? static_cast<QWidget *>(card->nameLabel()) : card->bylineLabel();
        });
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    void bylineStandsAtTheSamePlaceWhateverTheName()
    {
        // These cards are built directly, outside any page, with the fixture's services.
        const AppServices services = m_pages.services();
        ModernSubjectCard shortName(services, u"C"_s, u"D"_s, u"id"_s);
        ModernSubjectCard longName(services, u"A very long subject name that has to wrap over lines"_s,
                                   u"D"_s, u"id"_s);
        // Both cards get the same 200 by 160 box, so only the name's length differs between them.
        for (ModernSubjectCard *card : {&shortName, &longName}) {
            card->resize(200, 160);
            card->show();
        }
        QVERIFY(QTest::qWaitForWindowExposed(&longName));
        QCOMPARE(shortName.bylineLabel()->text(), u"by VELNOR Team"_s);
        // The long, wrapping name must not push the byline: its geometry matches the one-letter
        // card exactly.
        QCOMPARE(longName.bylineLabel()->geometry(), shortName.bylineLabel()->geometry());
        // The name's area is half of what the byline leaves: the box less its insets and the byline.
        const int leftOver = 160 - ModernSubjectCard::MarginBelow - 2 * ModernSubjectCard::Inset -
                             ModernSubjectCard::BylineGap - shortName.bylineLabel()->height();
        // One pixel is allowed for the integer halving.
        QVERIFY(qAbs(shortName.nameLabel()->height() - leftOver / 2) <= 1);
        QVERIFY(shortName.nameLabel()->alignment() & Qt::AlignHCenter);
    }

private:
    // Each call creates a new SubjectPage for the department through the fixture, so one test can
    // open several pages.
    SubjectPage *open(const QString &deptName)
    {
        return m_pages.open<SubjectPage>(
            [deptName](const AppServices &services) { return new SubjectPage(services, deptName); });
    }

    CataloguePageFixture m_pages;
    std::unique_ptr<velnor::engine::MethodChannel> m_notifications;
    // This is the number of "setListeners" calls seen on the notification channel over the whole
    // run, never reset.
    int m_registrations = 0;
};

QTEST_MAIN(TestSubjectPage)
#include "tst_subject_page.moc"
