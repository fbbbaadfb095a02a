/*
 * Tests AptitudeTopicPage over a catalogue served by CataloguePageFixture: listing a course's
 * topics as cards, searching them, formatting upload dates, and opening a topic's file or
 * explaining why it cannot. initTestCase starts the fixture with catalogue(), init opens a 1000 x
 * 700 window before each test, cleanup closes it, and open pushes a fresh page for the named
 * course through the fixture. Most tests wait for the result area to settle before reading cards
 * by index, and the indices follow the topics' order t1 to t5.
 */
#include "AptitudeTopicPage.h"
#include "Card_Widgets/aptitude_topic_card.h"
#include "PDFViewer/fileViewer.h"
#include "Reusable_Widget/WindowsTitleBar.h"
#include "catalogue_pages.h"

#include "velnor/ui/app_bar.h"
#include "velnor/ui/back_button.h"
#include "velnor/ui/snack_bar.h"

#include <QLabel>

using namespace Qt::StringLiterals;
using namespace velnor::app;
using velnor::testing::CataloguePageFixture;
using velnor::testing::localTimestamp;
using velnor::testing::searchFor;
using velnor::testing::waitForResult;
using velnor::ui::SnackBar;

namespace {

// Contains a space, a query and a fragment; the reader test compares the viewer's address with it
// character for character.
const QString Address = u"https://example.org/ratio and proportion.pdf?v=2#page=1"_s;

// The topics of c1 come back by identifier, t1 .. t5; c2 has the same name but comes second.
QJsonObject catalogue()
{
    // t3 has no name and a text date, t4 has a number as its address and no date, and c3 has no
    // topics, feeding the "Unknown Topic", "Unknown Date", no-file and "No topics found." cases.
    const QString c1 = u"Aptitude/c1/topics/"_s;
    return QJsonObject{
        {u"Aptitude/c1"_s, QJsonObject{{u"course_name"_s, u"Quant"_s}}},
        {c1 + u"t1"_s, QJsonObject{{u"topic_name"_s, u"Ratio and Proportion"_s},
                                   {u"fileUrl"_s, Address},
                                   {u"uploadedDate"_s, localTimestamp(2024, 7, 9, 8, 5)}}},
        {c1 + u"t2"_s, QJsonObject{{u"topic_name"_s, u"Time Ratios"_s},
                                   {u"fileUrl"_s, QString()},
                                   {u"uploadedDate"_s, localTimestamp(2025, 1, 1, 0, 0)}}},
        {c1 + u"t3"_s, QJsonObject{{u"uploadedDate"_s, u"Yesterday"_s}}},
        // Values of the wrong kind count as missing.
        {c1 + u"t4"_s, QJsonObject{{u"topic_name"_s, u"Speed"_s}, {u"fileUrl"_s, 5}}},
        {c1 + u"t5"_s,
         QJsonObject{{u"topic_name"_s,
                      u"A topic whose name is long enough to wrap over several lines of the card in a window "
                      u"of this width, so that its card grows with it"_s},
                     {u"fileUrl"_s, u"file:///tmp/long.pdf"_s}}},
        {u"Aptitude/c2"_s, QJsonObject{{u"course_name"_s, u"Quant"_s}}},
        {u"Aptitude/c2/topics/x"_s, QJsonObject{{u"topic_name"_s, u"Of The Second Course"_s}}},
        {u"Aptitude/c3"_s, QJsonObject{{u"course_name"_s, u"Empty Course"_s}}},
    };
}

AptitudeTopicCard *cardAt(const AptitudeTopicPage *page, int index)
{
    return velnor::testing::cardAt<AptitudeTopicCard>(page, index);
}

QStringList shownTitles(const AptitudeTopicPage *page)
{
    return velnor::testing::shownTexts<AptitudeTopicCard>(
        page, [](const AptitudeTopicCard *card) { return card->titleLabel()->text(); });
}

} // namespace

class TestAptitudeTopicPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_pages.start(catalogue())); }
    void init() { QVERIFY(m_pages.openWindow(QSize(1000, 700))); }
    void cleanup() { m_pages.closeWindow(); }
    void cleanupTestCase() { m_pages.stop(); }

    void listsTheFirstCoursesTopicsWithoutATitleBar()
    {
        AptitudeTopicPage *page = open(u"Quant"_s);
        QVERIFY(!page->findChild<WindowTitleBar *>());
        QCOMPARE(page->appBar()->title(), u"Quant Topics"_s);
        QCOMPARE(page->searchField()->hint(), u"Search Topics..."_s);
        QVERIFY(waitForResult(page->resultArea()));
        // The third title comes from t3, which has no topic_name; the fifth, long title is checked
        // by size and layout instead.
        QCOMPARE(shownTitles(page).mid(0, 4),
                 (QStringList{u"Ratio and Proportion"_s, u"Time Ratios"_s, u"Unknown Topic"_s, u"Speed"_s}));
        // Five titles, not six: the topic under c2, which also bears the name Quant, is not
        // listed.
        QCOMPARE(shownTitles(page).size(), 5);
        // A title that wraps makes its card taller; the cards stand one below the other.
        auto *list = qobject_cast<velnor::ui::LazyList *>(page->resultArea()->content());
        // Cell 4 holds the long title, which wraps, and cell 3 holds "Speed" on one line.
        QVERIFY(list->cellRect(4).height() > list->cellRect(3).height());
        // QRect::bottom is top + height - 1, so this means no gap and no overlap between
        // consecutive cells.
        QCOMPARE(list->cellRect(4).top(), list->cellRect(3).bottom() + 1);
        // The label is at least as tall as its text needs at its own width, so no wrapped line is
        // cut off.
        QVERIFY(cardAt(page, 4)->titleLabel()->height() >=
                cardAt(page, 4)->titleLabel()->heightForWidth(cardAt(page, 4)->titleLabel()->width()));
    }

    void titlesHaveTheirRoomInTheListsFont_data()
    {
        QTest::addColumn<bool>("whileShown");
        QTest::newRow("set before the page opens") << false;
        QTest::newRow("changed while the list shows") << true;
    }

    void titlesHaveTheirRoomInTheListsFont()
    {
        QFETCH(bool, whileShown);
        // Letters spaced wide: the long title takes more lines than in the application's font.
        QFont wide = m_pages.window()->font();
        // An absolute spacing of 6 pixels between letters makes the long title need more lines
        // than in the default font.
        wide.setLetterSpacing(QFont::AbsoluteSpacing, 6);
        if (!whileShown)
            m_pages.window()->setFont(wide);
        AptitudeTopicPage *page = open(u"Quant"_s);
        QVERIFY(waitForResult(page->resultArea()));
        if (whileShown)
            m_pages.window()->setFont(wide);
        const auto titleFits = [page] {
            const AptitudeTopicCard *card = cardAt(page, 4);
            // Fails until the new font has reached the card's label, so QTRY_VERIFY waits through
            // both the font change and the relayout.
            if (!card || card->titleLabel()->font().letterSpacing() != 6)
                return false;
            const QLabel *title = card->titleLabel();
            return title->height() >= title->heightForWidth(title->width());
        };
        QTRY_VERIFY(titleFits());
    }

    void searchAsBuilt()
    {
        AptitudeTopicPage *page = open(u"Quant"_s);
        // Empty when the page's search field and result area behave as the shared search checks
        // expect; otherwise the failure text.
        const QString fault = velnor::testing::searchPageFault(page, page->searchField(), page->resultArea(),
                                                               u"Search Topics..."_s);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    void cardTextsAsBuilt_data() { velnor::testing::addDocumentCardTextRows(); }

    void cardTextsAsBuilt()
    {
        AptitudeTopicPage *page = open(u"Quant"_s);
        QVERIFY(waitForResult(page->resultArea()));
        AptitudeTopicCard *card = cardAt(page, 0);
        QVERIFY(card);
        const QString fault = velnor::testing::documentCardTextFault(card);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    void theBackArrowReturns()
    {
        // The page that stands below the topics page before it opens, which the back arrow must
        // bring back.
        QWidget *below = m_pages.navigator()->topPage();
        AptitudeTopicPage *page = open(u"Quant"_s);
        QVERIFY(page->appBar()->backButton()->isVisible());
        // Waits for the push to finish so the click lands on the settled page.
        QTRY_VERIFY(!m_pages.navigator()->isTransitioning());
        QTest::mouseClick(page->appBar()->backButton(), Qt::LeftButton);
        QTRY_COMPARE(m_pages.navigator()->topPage(), below);
    }

    void messages_data()
    {
        QTest::addColumn<QString>("courseName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // No course is named "Verbal", and "Empty Course" exists but has no topics; both lead to
        // the same message.
        QTest::newRow("no such course") << u"Verbal"_s << QString() << u"No topics found."_s;
        QTest::newRow("course without topics") << u"Empty Course"_s << QString() << u"No topics found."_s;
        QTest::newRow("search matches no topic")
            << u"Quant"_s << u"zebra"_s << u"No topics match your search."_s;
    }

    void messages()
    {
        QFETCH(QString, courseName);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        AptitudeTopicPage *page = open(courseName);
        QVERIFY(waitForResult(page->resultArea()));
        if (!typed.isEmpty()) {
            const QString fault = searchFor(page, typed);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
        QCOMPARE(page->resultArea()->message(), message);
    }

    void aFailedReadShowsTheClientsText()
    {
        // The client's error text for reading the Aptitude collection while signed out; the page
        // shows it after the prefix "Error: ".
        const QString failure = m_pages.signedOutFailure(u"Aptitude"_s);
        QVERIFY(!failure.isEmpty());
        AptitudeTopicPage *page = open(u"Quant"_s);
        QVERIFY(waitForResult(page->resultArea()));
        QCOMPARE(page->resultArea()->message(), u"Error: "_s + failure);
    }

    void searchIgnoresCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("titles");
        // Matching is by substring and ignores case, so "ratio" finds both "Ratio and Proportion"
        // and "Time Ratios".
        QTest::newRow("anywhere in the name")
            << u"ratio"_s << QStringList{u"Ratio and Proportion"_s, u"Time Ratios"_s};
        QTest::newRow("capitals") << u"SPEED"_s << QStringList{u"Speed"_s};
        // A topic without a name is searched by the name it shows, "Unknown Topic".
        QTest::newRow("the unnamed as unknown") << u"unk"_s << QStringList{u"Unknown Topic"_s};
    }

    void searchIgnoresCase()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, titles);
        AptitudeTopicPage *page = open(u"Quant"_s);
        QVERIFY(waitForResult(page->resultArea()));
        const QString fault = searchFor(page, typed);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(shownTitles(page), titles);
    }

    void uploadDate_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("shown");
        // Day/month/year in local time, with hour and minute unpadded: 8:05 on 9 July 2024 shows
        // as "9/7/2024 at 8:5".
        QTest::newRow("timestamp, local day and time") << 0 << u"Uploaded:- 9/7/2024 at 8:5"_s;
        QTest::newRow("midnight") << 1 << u"Uploaded:- 1/1/2025 at 0:0"_s;
        QTest::newRow("text as stored") << 2 << u"Uploaded:- Yesterday"_s;
        QTest::newRow("none") << 3 << u"Uploaded:- Unknown Date"_s;
    }

    void uploadDate()
    {
        QFETCH(int, index);
        QFETCH(QString, shown);
        AptitudeTopicPage *page = open(u"Quant"_s);
        QVERIFY(waitForResult(page->resultArea()));
        QVERIFY(cardAt(page, index));
        QCOMPARE(cardAt(page, index)->dateLabel()->text(), shown);
    }

    void aTopicWithoutAnAddressSaysSoAndStays_data()
    {
        QTest::addColumn<int>("index");
        // Indices 1 to 3 are t2 (empty address), t3 (no address field) and t4 (a number where the
        // address should be).
        QTest::newRow("empty") << 1;
        QTest::newRow("missing") << 2;
        QTest::newRow("not text") << 3;
    }

    void aTopicWithoutAnAddressSaysSoAndStays()
    {
        QFETCH(int, index);
        AptitudeTopicPage *page = open(u"Quant"_s);
        QVERIFY(waitForResult(page->resultArea()));
        QTRY_VERIFY(!m_pages.navigator()->isTransitioning());
        const int depth = m_pages.navigator()->depth();
        QTest::mouseClick(cardAt(page, index), Qt::LeftButton, {}, QPoint(10, 10));
        SnackBar *bar = SnackBar::current(page);
        QVERIFY(bar);
        QCOMPARE(bar->text(), u"No file available for this topic."_s);
        // The message stays for four seconds.
        QCOMPARE(bar->duration(), std::chrono::milliseconds(4000));
        // Neither depth nor top page changes: no reader is pushed for a topic without an address.
        QCOMPARE(m_pages.navigator()->depth(), depth);
        QCOMPARE(m_pages.navigator()->topPage(), page);
    }

    void aTopicWithAnAddressOpensTheReaderWithItExactly()
    {
        AptitudeTopicPage *page = open(u"Quant"_s);
        QVERIFY(waitForResult(page->resultArea()));
        // The card's accessible name is its topic's name.
        QCOMPARE(cardAt(page, 0)->accessibleName(), u"Ratio and Proportion"_s);
        QTest::mouseClick(cardAt(page, 0), Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(!m_pages.navigator()->isTransitioning());
        auto *reader = qobject_cast<FileViewerPage *>(m_pages.navigator()->topPage());
        QVERIFY(reader);
        QCOMPARE(reader->documentUrl(), Address);
        // A topic with an address opens the reader and shows no snack bar.
        QVERIFY(!SnackBar::current(page));
    }

private:
    AptitudeTopicPage *open(const QString &courseName)
    {
        return m_pages.open<AptitudeTopicPage>([courseName](const AppServices &services) {
            return new AptitudeTopicPage(services, courseName);
        });
    }

    CataloguePageFixture m_pages;
};

QTEST_MAIN(TestAptitudeTopicPage)
#include "tst_aptitude_topic_page.moc"
