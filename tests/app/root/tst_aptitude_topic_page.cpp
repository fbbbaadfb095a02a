#include "AptitudeTopicPage.h"
#include "PDFViewer/fileViewer.h"
#include "RedirectedPages/result_area.h"
#include "Reusable_Widget/WindowsTitleBar.h"
#include "catalogue_pages.h"
#include "cloud_fixture.h"

#include "velnor/ui/app_bar.h"
#include "velnor/ui/back_button.h"
#include "velnor/ui/lazy_list.h"
#include "velnor/ui/navigator.h"
#include "velnor/ui/search_field.h"
#include "velnor/ui/snack_bar.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace velnor::app;
using velnor::testing::CloudFixture;
using velnor::testing::localTimestamp;
using velnor::testing::waitForResult;
using velnor::ui::Navigator;
using velnor::ui::Route;
using velnor::ui::SnackBar;

namespace {

const QString Student = u"student@example.org"_s;
const QString Address = u"https://example.org/ratio and proportion.pdf?v=2#page=1"_s;

// The topics of c1 come back by identifier, t1 .. t5; c2 has the same name but comes second.
QJsonObject catalogue()
{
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
    auto *list = qobject_cast<velnor::ui::LazyList *>(page->resultArea()->content());
    return list ? qobject_cast<AptitudeTopicCard *>(list->cellWidget(index)) : nullptr;
}

QStringList shownTitles(const AptitudeTopicPage *page)
{
    QStringList titles;
    auto *list = qobject_cast<velnor::ui::LazyList *>(page->resultArea()->content());
    for (int i = 0; list && i < list->count(); ++i)
        titles.append(cardAt(page, i) ? cardAt(page, i)->titleLabel()->text() : u"<not built>"_s);
    return titles;
}

} // namespace

class TestAptitudeTopicPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_cloud = std::make_unique<CloudFixture>();
        QVERIFY(m_cloud->importDocuments(catalogue()));
        QVERIFY(m_cloud->start(CloudFixture::Project::Fresh));
    }

    void init()
    {
        QVERIFY(m_cloud->signInStudent(Student));
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 700);
        m_navigator = new Navigator(m_window.get());
        m_navigator->setGeometry(m_window->rect());
        m_navigator->push(Route::page([] { return new QWidget; }));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup() { m_window.reset(); }
    void cleanupTestCase() { m_cloud.reset(); }

    void listsTheFirstCoursesTopicsWithoutATitleBar()
    {
        AptitudeTopicPage *page = open(u"Quant"_s);
        QVERIFY(!page->findChild<WindowTitleBar *>());
        QCOMPARE(page->appBar()->title(), u"Quant Topics"_s);
        QCOMPARE(page->searchField()->hint(), u"Search Topics..."_s);
        QVERIFY(waitForResult(page->resultArea()));
        QCOMPARE(shownTitles(page).mid(0, 4),
                 (QStringList{u"Ratio and Proportion"_s, u"Time Ratios"_s, u"Unknown Topic"_s, u"Speed"_s}));
        QCOMPARE(shownTitles(page).size(), 5);
        // A title that wraps makes its card taller; the cards stand one below the other.
        auto *list = qobject_cast<velnor::ui::LazyList *>(page->resultArea()->content());
        QVERIFY(list->cellRect(4).height() > list->cellRect(3).height());
        QCOMPARE(list->cellRect(4).top(), list->cellRect(3).bottom() + 1);
        QVERIFY(cardAt(page, 4)->titleLabel()->height() >=
                cardAt(page, 4)->titleLabel()->heightForWidth(cardAt(page, 4)->titleLabel()->width()));
    }

    void searchAsBuilt()
    {
        AptitudeTopicPage *page = open(u"Quant"_s);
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
        QWidget *below = m_navigator->topPage();
        AptitudeTopicPage *page = open(u"Quant"_s);
        QVERIFY(page->appBar()->backButton()->isVisible());
        QTRY_VERIFY(!m_navigator->isTransitioning());
        QTest::mouseClick(page->appBar()->backButton(), Qt::LeftButton);
        QTRY_COMPARE(m_navigator->topPage(), below);
    }

    void messages_data()
    {
        QTest::addColumn<QString>("courseName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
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
            QTest::keyClicks(page->searchField()->editor(), typed);
            QVERIFY(waitForResult(page->resultArea()));
        }
        QCOMPARE(page->resultArea()->message(), message);
    }

    void aFailedReadShowsTheClientsText()
    {
        QVERIFY(m_cloud->signOut());
        const QString failure = velnor::testing::readFailure(m_cloud->services().db, u"Aptitude"_s);
        QVERIFY(!failure.isEmpty());
        AptitudeTopicPage *page = open(u"Quant"_s);
        QVERIFY(waitForResult(page->resultArea()));
        QCOMPARE(page->resultArea()->message(), u"Error: "_s + failure);
    }

    void searchIgnoresCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("anywhere in the name")
            << u"ratio"_s << QStringList{u"Ratio and Proportion"_s, u"Time Ratios"_s};
        QTest::newRow("capitals") << u"SPEED"_s << QStringList{u"Speed"_s};
        QTest::newRow("the unnamed as unknown") << u"unk"_s << QStringList{u"Unknown Topic"_s};
    }

    void searchIgnoresCase()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, titles);
        AptitudeTopicPage *page = open(u"Quant"_s);
        QVERIFY(waitForResult(page->resultArea()));
        QTest::keyClicks(page->searchField()->editor(), typed);
        QCOMPARE(page->resultArea()->showing(), ResultArea::Showing::Spinner);
        QVERIFY(waitForResult(page->resultArea()));
        QCOMPARE(shownTitles(page), titles);
    }

    void uploadDate_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("shown");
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
        QTest::newRow("empty") << 1;
        QTest::newRow("missing") << 2;
        QTest::newRow("not text") << 3;
    }

    void aTopicWithoutAnAddressSaysSoAndStays()
    {
        QFETCH(int, index);
        AptitudeTopicPage *page = open(u"Quant"_s);
        QVERIFY(waitForResult(page->resultArea()));
        QTRY_VERIFY(!m_navigator->isTransitioning());
        const int depth = m_navigator->depth();
        QTest::mouseClick(cardAt(page, index), Qt::LeftButton, {}, QPoint(10, 10));
        SnackBar *bar = SnackBar::current(page);
        QVERIFY(bar);
        QCOMPARE(bar->text(), u"No file available for this topic."_s);
        QCOMPARE(bar->duration(), std::chrono::milliseconds(4000));
        QCOMPARE(m_navigator->depth(), depth);
        QCOMPARE(m_navigator->topPage(), page);
    }

    void aTopicWithAnAddressOpensTheReaderWithItExactly()
    {
        AptitudeTopicPage *page = open(u"Quant"_s);
        QVERIFY(waitForResult(page->resultArea()));
        QCOMPARE(cardAt(page, 0)->accessibleName(), u"Ratio and Proportion"_s);
        QTest::mouseClick(cardAt(page, 0), Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(!m_navigator->isTransitioning());
        auto *reader = qobject_cast<FileViewerPage *>(m_navigator->topPage());
        QVERIFY(reader);
        QCOMPARE(reader->documentUrl(), Address);
        QVERIFY(!SnackBar::current(page));
    }

private:
    AptitudeTopicPage *open(const QString &courseName)
    {
        const AppServices services = m_cloud->services();
        m_navigator->push(Route::page([=] { return new AptitudeTopicPage(services, courseName); }));
        return qobject_cast<AptitudeTopicPage *>(m_navigator->topPage());
    }

    std::unique_ptr<CloudFixture> m_cloud;
    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;
};

QTEST_MAIN(TestAptitudeTopicPage)
#include "tst_aptitude_topic_page.moc"
