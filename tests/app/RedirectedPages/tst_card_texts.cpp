/*
 * Loads a small catalogue into a cloud fixture once. Then, for each data row, it opens one
 * catalogue page in a 900x600 or 1920x1080 Navigator and finds the card whose name matches the
 * row. painted() reads what that card's label shows: CardNameLabel reports its own visible lines
 * and cut flag, and for a plain QLabel the cut is worked out from its size. A text that is not cut
 * must match the row exactly. A cut text must end in an ellipsis, with the whole text on the
 * card's tooltip and accessible name.
 */
#include "AptitudeTopicPage.h"
#include "Card_Widgets/ModernSubjectCard.h"
#include "Card_Widgets/aptitude_topic_card.h"
#include "Card_Widgets/modern_note_card.h"
#include "MainScreens/DashboardAndProfileScreen.h"
#include "MainScreens/card_name_label.h"
#include "MainScreens/card_view.h"
#include "MainScreens/homepage.h"
#include "RedirectedPages/NotesPage.h"
#include "RedirectedPages/result_area.h"
#include "RedirectedPages/subject.h"
#include "catalogue_pages.h"
#include "cloud_fixture.h"

#include "velnor/ui/lazy_grid.h"
#include "velnor/ui/lazy_list.h"
#include "velnor/ui/navigator.h"

#include <QLabel>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace velnor::app;
using velnor::testing::CloudFixture;
using velnor::testing::localTimestamp;
using velnor::ui::Navigator;
using velnor::ui::Route;

namespace {

const QString Dept = u"Computer Science and Engineering"_s;
const QString Course = u"Quantitative Aptitude"_s;
// The three long texts must fit in the maximised window. LongSubject and LongTitle are cut at
// 900x600, while LongTopic stays whole in both windows.
const QString LongSubject = u"Microprocessors and Microcontrollers Interfacing Laboratory Practice"_s;
const QString LongTitle = u"Upper case Pascal Triangle and the Binomial Theorem"_s;
const QString LongTopic = u"Time, Speed and Distance with Trains, Boats and Streams in Still Water"_s;

// Maps document paths to their fields. n2 has no uploadedDate, so it shows "Unknown Date"; n3
// stores plain text, which is shown as stored; n1 and t1 carry the local time 30/12/2024 23:59.
QJsonObject catalogue()
{
    const QString content = u"notes/cse/subjects/ds/content/"_s;
    return QJsonObject{
        {u"notes/cse"_s, QJsonObject{{u"department"_s, Dept}}},
        {u"notes/cse/subjects/ds"_s, QJsonObject{{u"subject"_s, u"Data Structures"_s}}},
        {u"notes/cse/subjects/os"_s, QJsonObject{{u"subject"_s, u"Operating Systems"_s}}},
        {u"notes/cse/subjects/aa"_s, QJsonObject{{u"subject"_s, u"Advanced Algorithms"_s}}},
        {u"notes/cse/subjects/mp"_s, QJsonObject{{u"subject"_s, LongSubject}}},
        // The widest day and month the date line can show.
        {content + u"n1"_s,
         QJsonObject{{u"content"_s, u"Trees"_s}, {u"uploadedDate"_s, localTimestamp(2024, 12, 30, 23, 59)}}},
        {content + u"n2"_s, QJsonObject{{u"content"_s, u"Graphs"_s}}},
        {content + u"n3"_s, QJsonObject{{u"content"_s, LongTitle}, {u"uploadedDate"_s, u"March 2024"_s}}},
        {u"Aptitude/q"_s, QJsonObject{{u"course_name"_s, Course}}},
        {u"Aptitude/q/topics/t1"_s, QJsonObject{{u"topic_name"_s, u"Percentages"_s},
                                                {u"uploadedDate"_s, localTimestamp(2024, 12, 30, 23, 59)}}},
        {u"Aptitude/q/topics/t2"_s, QJsonObject{{u"topic_name"_s, LongTopic}}},
    };
}

// The text a label paints, its lines joined by blanks, and whether it leaves some of its text out.
std::pair<QString, bool> painted(const QLabel *label)
{
    // A CardNameLabel knows exactly which lines it paints and whether it cut the text, so the
    // check asks it directly.
    if (const auto *card = qobject_cast<const CardNameLabel *>(label))
        return {card->visibleLines().join(u' '), card->isCut()};
    // A wrapped label is whole when its height covers heightForWidth at its width; an unwrapped
    // one is whole when its size hint's width fits its width.
    const bool whole = label->wordWrap() ? label->height() >= label->heightForWidth(label->width())
                                         : label->sizeHint().width() <= label->width();
    return {label->text(), !whole};
}

template <typename Card, typename Page>
QList<Card *> builtCards(const Page *page)
{
    QList<Card *> cards;
    // Until the result area has content, there are no cards, so the list stays empty.
    QWidget *content = page->resultArea()->content();
    for (auto *card : content ? content->findChildren<Card *>() : QList<Card *>())
        cards << card;
    return cards;
}

} // namespace

// What each card kind paints of its texts, in the smallest window and in a large one, as a student
// reads it: whole wherever the card has the room, else ending in an ellipsis with the whole text on
// the card's tooltip and accessible name.
class TestCardTexts final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_cloud = std::make_unique<CloudFixture>();
        QVERIFY(m_cloud->importDocuments(catalogue()));
        // The catalogue is imported before a Fresh project starts, and a student signs in to read
        // it.
        QVERIFY(m_cloud->start(CloudFixture::Project::Fresh));
        QVERIFY(m_cloud->signInStudent(u"reader@example.org"_s));
    }
    void cleanupTestCase() { m_cloud.reset(); }

    void paintedTexts_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");

        const QList<std::pair<const char *, QSize>> windows{{"900x600", QSize(900, 600)},
                                                            {"maximised", QSize(1920, 1080)}};
        for (const auto &[label, size] : windows) {
            const char *name = label;
            const QSize window = size;
            // Only the 900x600 window counts as small, and the rows for the long subject and long
            // title expect a cut only there.
            const bool small = window.width() == 900;
            const auto row = [&](const char *what, const QString &kind, const QString &card,
                                 const QString &text, bool cut) {
                QTest::addRow("%s, %s", name, what) << window << kind << card << text << cut;
            };
            for (const QString &subject :
                 {u"Data Structures"_s, u"Operating Systems"_s, u"Advanced Algorithms"_s})
                row(qPrintable(subject), u"subject"_s, subject, subject, false);
            row("subject name too long for two lines", u"subject"_s, LongSubject, LongSubject, small);
            row("note title", u"note title"_s, u"Trees"_s, u"Trees"_s, false);
            row("note title too long", u"note title"_s, LongTitle, LongTitle, small);
            // The 30/12/2024 timestamp has a two-digit day and month, which gives the widest date
            // line.
            row("note date, widest day and month", u"note date"_s, u"Trees"_s, u"Uploaded: 30/12/2024"_s,
                false);
            row("note date unknown", u"note date"_s, u"Graphs"_s, u"Uploaded: Unknown Date"_s, false);
            row("note date as stored", u"note date"_s, LongTitle, u"Uploaded: March 2024"_s, false);
            row("topic title", u"topic title"_s, LongTopic, LongTopic, false);
            // Topic dates use their own format, with the time: "Uploaded:- 30/12/2024 at 23:59".
            row("topic date", u"topic date"_s, u"Percentages"_s, u"Uploaded:- 30/12/2024 at 23:59"_s, false);
            row("department card", u"dashboard"_s, Dept, Dept, false);
            row("course card", u"dashboard"_s, Course, Course, false);
        }
    }

    void paintedTexts()
    {
        QFETCH(QSize, window);
        QFETCH(QString, kind);
        QFETCH(QString, card);
        QFETCH(QString, text);
        QFETCH(bool, cut);

        Navigator navigator;
        navigator.resize(window);
        // A blank base page sits under the page being tested, as in the app's own navigation.
        navigator.push(Route::page([] { return new QWidget; }));
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        const AppServices services = m_cloud->services();
        QWidget *shown = nullptr;
        const QLabel *label = nullptr;
        if (kind == u"dashboard"_s) {
            navigator.push(Route::page([services] { return new HomeScreen(services); }));
            auto *home = qobject_cast<HomeScreen *>(navigator.topPage());
            // Waits until the home screen's current pane is a DashboardScreen that has finished
            // loading, so its cards exist.
            QTRY_VERIFY(qobject_cast<DashboardScreen *>(home->currentPane()) &&
                        !qobject_cast<DashboardScreen *>(home->currentPane())->isLoading());
            for (CardView *each : home->currentPane()->findChildren<CardView *>()) {
                // Dashboard cards are matched by accessible name, which holds the full name even
                // when the label is cut.
                if (each->accessibleName() == card)
                    std::tie(shown, label) = std::pair(each, each->nameLabel());
            }
        } else if (kind == u"subject"_s) {
            navigator.push(Route::page([services] { return new SubjectPage(services, Dept); }));
            auto *page = qobject_cast<SubjectPage *>(navigator.topPage());
            QVERIFY(velnor::testing::waitForResult(page->resultArea()));
            for (ModernSubjectCard *each : builtCards<ModernSubjectCard>(page)) {
                if (each->subjectName() == card)
                    std::tie(shown, label) = std::pair(each, each->nameLabel());
            }
        } else if (kind.startsWith(u"note"_s)) {
            navigator.push(
                Route::page([services] { return new NotesPage(services, u"DS"_s, Dept, u"ds"_s); }));
            auto *page = qobject_cast<NotesPage *>(navigator.topPage());
            QVERIFY(velnor::testing::waitForResult(page->resultArea()));
            for (ModernNoteCard *each : builtCards<ModernNoteCard>(page)) {
                if (each->noteTitle() == card)
                    std::tie(shown, label) =
                        std::pair(each, kind.endsWith(u"title"_s) ? each->titleLabel() : each->dateLabel());
            }
        } else {
            navigator.push(Route::page([services] { return new AptitudeTopicPage(services, Course); }));
            auto *page = qobject_cast<AptitudeTopicPage *>(navigator.topPage());
            QVERIFY(velnor::testing::waitForResult(page->resultArea()));
            for (AptitudeTopicCard *each : builtCards<AptitudeTopicCard>(page)) {
                if (each->topicTitle() == card)
                    std::tie(shown, label) =
                        std::pair(each, kind.endsWith(u"title"_s) ? each->titleLabel() : each->dateLabel());
            }
        }
        // A null label means that no built card matched the row's name.
        QVERIFY2(label, "the card is not built");
        // Measuring waits for the transition to end, so the label has its final geometry.
        QTRY_VERIFY(!navigator.isTransitioning());

        const auto [lines, isCut] = painted(label);
        QCOMPARE(isCut, cut);
        if (!cut) {
            QCOMPARE(lines, text);
            return;
        }
        // A cut text must end in U+2026, the ellipsis character.
        QVERIFY2(lines.endsWith(QChar(0x2026)), qPrintable(lines));
        QCOMPARE(shown->toolTip(), text);
        QCOMPARE(shown->accessibleName(), text);
    }

private:
    // Shared by every row; it is started in initTestCase and reset in cleanupTestCase.
    std::unique_ptr<CloudFixture> m_cloud;
};

QTEST_MAIN(TestCardTexts)
#include "tst_card_texts.moc"
