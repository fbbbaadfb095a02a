/*
 * Tests SeeAllPage, which shows a shared card list it is handed in a lazy grid, filtered by its
 * search field. init builds an image loader and a navigator holding a blank root page. openPage
 * pushes the SeeAllPage above that root, with services that hold only the image loader, and waits
 * for the transition to end. cleanup deletes both again. Tests read the result through
 * shownIndexes, which point into the full list; shownNames turns them into names, which are
 * compared with names computed straight from the list and with the labels of the grid's cells. The
 * tests cover filtering, layout, the empty list, navigation and return, elided names, repeated
 * edits and cells that are reused for other cards.
 */
#include "AptitudeTopicPage.h"
#include "MainScreens/card_view.h"
#include "RedirectedPages/SeeAllPage.h"
#include "RedirectedPages/subject.h"
#include "aptitude_card.h"
#include "department_card.h"
#include "screen_frame.h"
#include "screen_looks.h"

#include "velnor/ui/image_loader.h"
#include "velnor/ui/lazy_grid.h"
#include "velnor/ui/navigator.h"
#include "velnor/ui/search_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <QToolButton>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace velnor::app;
using velnor::ui::Navigator;
using velnor::ui::Route;

namespace {

// A card of a kind the grid does not know: never shown, whatever the search text.
class ForeignCard final : public CatalogueCard
{
public:
    // A card type that the name helper cannot name; the filter tests never expect it among the
    // results, whether or not text is typed.
    QWidget *build(const AppServices &) const override { return new QWidget; }
    bool rebind(QWidget *, const AppServices &) const override { return false; }
};

// Eight cards: four departments with the foreign card at index 2, then three courses. "civil
// works" is in lower case and two names start with Unknown, to exercise case and default names.
SharedCardList sampleCards()
{
    auto cards = std::make_shared<CardList>();
    cards->append(std::make_shared<DepartmentCard>(QString(), u"Computer Science"_s));
    cards->append(std::make_shared<DepartmentCard>(QString(), u"Mechanical Engineering"_s));
    cards->append(std::make_shared<ForeignCard>());
    cards->append(std::make_shared<DepartmentCard>(QString(), u"Unknown Department"_s));
    cards->append(std::make_shared<DepartmentCard>(QString(), u"civil works"_s));
    cards->append(std::make_shared<AptitudeCard>(QString(), u"Quantitative Aptitude"_s));
    cards->append(std::make_shared<AptitudeCard>(QString(), u"Logical Reasoning"_s));
    cards->append(std::make_shared<AptitudeCard>(QString(), u"Unknown Course"_s));
    return cards;
}

// Reads the name through a dynamic_cast per known card type and returns "<foreign>" for any other,
// which the expected lists leave out.
QString nameOf(const CardRef &card)
{
    if (auto *department = dynamic_cast<const DepartmentCard *>(card.get()))
        return department->deptName();
    if (auto *course = dynamic_cast<const AptitudeCard *>(card.get()))
        return course->courseName();
    return u"<foreign>"_s;
}

} // namespace

class TestSeeAll : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void filtersByNameAsTyped_data();
    void filtersByNameAsTyped();
    void gridShowsTheVeryCardsInListOrder();
    void emptyListShowsAnEmptyGrid();
    void cardOpensItsPageAndTheSearchSurvivesTheReturn();
    void backArrowPopsThePage();
    void frameAndSearchRowAsBuilt();
    void longNamesShowWholeLinesEndingInAnEllipsis();
    void everyEditFindsWhatAFreshSearchFinds_data();
    void everyEditFindsWhatAFreshSearchFinds();
    void aCellShowingAnotherCardOpensThatCard();

private:
    SeeAllPage *openPage(SharedCardList cards);
    QStringList shownNames(const SeeAllPage *page) const;

    // Both objects are created anew in init and deleted in cleanup, so each test starts from an
    // empty navigator.
    velnor::ui::ImageLoader *m_images = nullptr;
    Navigator *m_navigator = nullptr;
};

void TestSeeAll::init()
{
    m_images = new velnor::ui::ImageLoader;
    m_navigator = new Navigator;
    m_navigator->resize(1280, 720);
    // A placeholder root page, so the SeeAllPage is pushed as the second page and the back arrow
    // has a page to return to.
    m_navigator->push(Route::page([] { return new QWidget; }));
    m_navigator->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_navigator));
}

void TestSeeAll::cleanup()
{
    // The navigator is deleted first, because the pages it holds were given m_images through their
    // services.
    delete m_navigator;
    delete m_images;
}

SeeAllPage *TestSeeAll::openPage(SharedCardList cards)
{
    // No database client at all: the page must do with the list it was given.
    AppServices services;
    services.images = m_images;
    m_navigator->push(Route::page([services, cards] { return new SeeAllPage(services, cards); }));
    // Returns null if the transition does not end within qWaitFor's time limit; each caller checks
    // for that with QVERIFY.
    if (!QTest::qWaitFor([this] { return !m_navigator->isTransitioning(); }))
        return nullptr;
    return qobject_cast<SeeAllPage *>(m_navigator->topPage());
}

QStringList TestSeeAll::shownNames(const SeeAllPage *page) const
{
    QStringList names;
    // The shown indexes point into the page's full card list, not into a filtered copy.
    for (int index : page->shownIndexes())
        names << nameOf(page->cards()->at(index));
    return names;
}

void TestSeeAll::filtersByNameAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");

    // Every card name except the foreign card, in list order.
    const QStringList all{u"Computer Science"_s, u"Mechanical Engineering"_s, u"Unknown Department"_s,
                          u"civil works"_s,      u"Quantitative Aptitude"_s,  u"Logical Reasoning"_s,
                          u"Unknown Course"_s};
    QTest::newRow("nothing typed keeps every known card") << QString() << all;
    QTest::newRow("capitals find lower case") << u"CIVIL"_s << QStringList{u"civil works"_s};
    QTest::newRow("mixed case on both sides") << u"sCiEnCe"_s << QStringList{u"Computer Science"_s};
    // Blanks are matched like any other character: "al " is found in "Mechanical Engineering" and
    // "Logical Reasoning", and two blanks in a row match no name.
    QTest::newRow("a trailing blank takes part")
        << u"al "_s << QStringList{u"Mechanical Engineering"_s, u"Logical Reasoning"_s};
    QTest::newRow("a leading blank takes part") << u" works"_s << QStringList{u"civil works"_s};
    QTest::newRow("blanks only match names holding them") << u"  "_s << QStringList{};
    QTest::newRow("no match leaves the grid empty") << u"xyz"_s << QStringList{};
    QTest::newRow("the default names are found")
        << u"unknown"_s << QStringList{u"Unknown Department"_s, u"Unknown Course"_s};
    // Of the sample names, only these three contain a "t".
    QTest::newRow("departments and courses alike")
        << u"t"_s << QStringList{u"Computer Science"_s, u"Unknown Department"_s, u"Quantitative Aptitude"_s};
}

void TestSeeAll::filtersByNameAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);

    SeeAllPage *page = openPage(sampleCards());
    QVERIFY(page);
    // Typing into the real QLineEdit drives the page through its normal edit path, not through a
    // setter.
    auto *editor = qobject_cast<QLineEdit *>(page->searchField()->editor());
    QVERIFY(editor);
    editor->setFocus();
    QTest::keyClicks(editor, typed);

    QCOMPARE(page->searchQuery(), typed);
    QCOMPARE(shownNames(page), expected);
    QCOMPARE(page->grid()->count(), expected.size());
    // The cells in view show the kept names, in list order, with nothing to wait for.
    for (int i = 0; i < expected.size(); ++i) {
        QWidget *cell = page->grid()->cellWidget(i);
        QVERIFY2(cell, qPrintable(u"cell %1 is not built"_s.arg(i)));
        auto *view = qobject_cast<CardView *>(cell);
        QVERIFY(view);
        QCOMPARE(view->nameLabel()->text(), expected.at(i));
    }
}

void TestSeeAll::gridShowsTheVeryCardsInListOrder()
{
    const SharedCardList cards = sampleCards();
    SeeAllPage *page = openPage(cards);
    QVERIFY(page);
    // The page keeps the very list object it was given; the pointers are compared, not the
    // contents.
    QCOMPARE(page->cards().get(), cards.get());

    // Seven columns of cells 0.9 as wide as high, 8 apart.
    velnor::ui::LazyGrid *grid = page->grid();
    const QRect first = grid->cellRect(0);
    const QRect second = grid->cellRect(1);
    const QRect eighth = grid->cellRect(7);
    QVERIFY(first.width() > 0);
    QCOMPARE(qreal(first.width()) / first.height(), 0.9);
    QCOMPARE(second.left() - first.right() - 1, 8);
    // Cell 7 starts a new row under cell 0, which proves seven columns; cell 6 reaches the
    // viewport's right edge within one pixel.
    QCOMPARE(eighth.left(), first.left());
    QCOMPARE(eighth.top() - first.bottom() - 1, 8);
    QVERIFY(qAbs(grid->cellRect(6).right() - (grid->viewport()->width() - 1)) <= 1);
}

void TestSeeAll::emptyListShowsAnEmptyGrid()
{
    SeeAllPage *page = openPage(std::make_shared<const CardList>());
    QVERIFY(page);
    QCOMPARE(page->grid()->count(), 0);
    QVERIFY(page->searchField()->isVisible());
    // The empty list still shows the search field and the back arrow, and typing keeps the grid
    // empty.
    QVERIFY(page->findChild<QToolButton *>(u"backArrow"_s)->isVisible());
    QTest::keyClicks(page->searchField()->editor(), u"a"_s);
    QCOMPARE(page->grid()->count(), 0);
}

void TestSeeAll::cardOpensItsPageAndTheSearchSurvivesTheReturn()
{
    SeeAllPage *page = openPage(sampleCards());
    QVERIFY(page);
    // "course" is found only in "Unknown Course", so cell 0 holds that AptitudeCard.
    QTest::keyClicks(page->searchField()->editor(), u"course"_s);
    QCOMPARE(shownNames(page), QStringList{u"Unknown Course"_s});

    auto *view = qobject_cast<CardView *>(page->grid()->cellWidget(0));
    QVERIFY(view);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(20, 20));
    QTRY_VERIFY(!m_navigator->isTransitioning());
    auto *opened = qobject_cast<AptitudeTopicPage *>(m_navigator->topPage());
    QVERIFY(opened);
    QCOMPARE(opened->courseName(), u"Unknown Course"_s);

    // Popping returns to the same page object, which must still hold the typed text and the
    // filtered list.
    m_navigator->pop();
    QTRY_COMPARE(m_navigator->topPage(), page);
    QTRY_VERIFY(!m_navigator->isTransitioning());
    QCOMPARE(page->searchField()->text(), u"course"_s);
    QCOMPARE(shownNames(page), QStringList{u"Unknown Course"_s});
}

void TestSeeAll::backArrowPopsThePage()
{
    SeeAllPage *page = openPage(sampleCards());
    QVERIFY(page);
    QCOMPARE(m_navigator->depth(), 2);
    // The back arrow is found by its object name.
    auto *back = page->findChild<QToolButton *>(u"backArrow"_s);
    QVERIFY(back);
    QTest::mouseClick(back, Qt::LeftButton);
    QTRY_COMPARE(m_navigator->depth(), 1);
}

void TestSeeAll::frameAndSearchRowAsBuilt()
{
    SeeAllPage *page = openPage(sampleCards());
    QVERIFY(page);
    const QString fault = velnor::testing::frameFault(page, true);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // The back arrow and the search field stand 16 below the title bar and 16 in from the border.
    auto *bar = page->findChild<velnor::app::WindowTitleBar *>();
    auto *back = page->findChild<QToolButton *>(u"backArrow"_s);
    const QRect barRect(bar->mapTo(page, QPoint(0, 0)), bar->size());
    const QPoint backAt = back->mapTo(page, QPoint(0, 0));
    QCOMPARE(backAt.x(), 1 + 16);
    QVERIFY(backAt.y() >= barRect.bottom() + 1 + 16 - 1);

    // A filled grey search field without a border line, reaching 16 from the right border; the grid
    // 16 below the row.
    velnor::ui::SearchField *field = page->searchField();
    const QString searchFault =
        velnor::testing::searchFieldFault(field, u"Search..."_s, 0, 0, 0xFFF5F5F5, 12);
    QVERIFY2(searchFault.isEmpty(), qPrintable(searchFault));
    // The right end of the search field lies 16 pixels in from the page's last column.
    QCOMPARE(field->mapTo(page, QPoint(field->width(), 0)).x(), page->width() - 1 - 16);
    const int rowBottom = qMax(field->mapTo(page, QPoint(0, field->height())).y(),
                               back->mapTo(page, QPoint(0, back->height())).y());
    // The grid's top is measured from the bottom of the lower of the two widgets in the search
    // row.
    QCOMPARE(page->grid()->mapTo(page, QPoint(0, 0)).y() - rowBottom, 16);
}

void TestSeeAll::longNamesShowWholeLinesEndingInAnEllipsis()
{
    // The smallest window: the cells are too short for these names.
    m_navigator->resize(900, 600);
    const QString department = u"Civil Engineering and Construction Management Technology Studies"_s;
    const QString course = u"Quantitativ Aptitude for Competitive Examinations and Placements"_s;
    auto cards = std::make_shared<CardList>();
    cards->append(std::make_shared<DepartmentCard>(QString(), department));
    cards->append(std::make_shared<AptitudeCard>(QString(), course));
    cards->append(std::make_shared<DepartmentCard>(QString(), u"Civil"_s));
    SeeAllPage *page = openPage(cards);
    QVERIFY(page);

    // For every card, the visible lines must fit the label's height at ascent plus descent per
    // line, and each line must fit its width. "Civil" fits on one line, and every other name must
    // end in an ellipsis.
    for (int i = 0; i < cards->size(); ++i) {
        auto *view = qobject_cast<CardView *>(page->grid()->cellWidget(i));
        QVERIFY(view);
        CardNameLabel *label = view->nameLabel();
        const QStringList lines = label->visibleLines();
        const QFontMetricsF metrics(label->font());
        const qreal lineHeight = metrics.ascent() + metrics.descent();
        QVERIFY(!lines.isEmpty());
        QVERIFY(lines.size() * lineHeight <= label->height());
        for (const QString &line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= label->width(), qPrintable(line));
        if (i == 2) {
            QCOMPARE(lines, QStringList{u"Civil"_s});
            continue;
        }
        QVERIFY2(lines.constLast().endsWith(QChar(0x2026)), qPrintable(lines.join(u'|')));

        // Painted: ink on the whole lines, nothing in the strip below them where a cut line would be.
        const QImage image = view->grab().toImage();
        const QRect box = label->geometry();
        // With 2 lines of 15.4 pixels each, for example, the ink may reach box.top() + 31.
        const int inkBottom = box.top() + int(std::ceil(lines.size() * lineHeight));
        // The name's ink, away from the card's rounded grey border around the label's corners.
        const auto dark = [&image](int x, int y) { return qGray(image.pixel(x, y)) < 100; };
        // Scanning is kept one radius in from each side, so that the grey outline's corners are
        // not taken for ink.
        const int left = box.left() + int(CardView::Radius);
        const int right = box.right() - int(CardView::Radius);
        bool inkInLines = false;
        for (int y = box.top(); y < inkBottom && !inkInLines; ++y)
            for (int x = left; x <= right && !inkInLines; ++x)
                inkInLines = dark(x, y);
        QVERIFY(inkInLines);
        // No pixel darker than grey 100 may appear below the whole lines, where a half-drawn next
        // line would show.
        for (int y = inkBottom + 1; y <= box.bottom(); ++y)
            for (int x = left; x <= right; ++x)
                QVERIFY2(!dark(x, y), qPrintable(u"ink at %1,%2"_s.arg(x).arg(y)));
    }
}

void TestSeeAll::everyEditFindsWhatAFreshSearchFinds_data()
{
    // Texts the field holds one after another: the page keeps earlier matches to answer erasing
    // and narrows while the text grows; whatever the path, it must find what a fresh search finds.
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("typed, then erased back")
        << QStringList{u"u"_s, u"un"_s, u"unk"_s, u"un"_s, u"u"_s, QString()};
    QTest::newRow("a letter removed in the middle") << QStringList{u"c"_s, u"ci"_s, u"civ"_s, u"cv"_s};
    QTest::newRow("replaced by a text holding none of it") << QStringList{u"works"_s, u"reason"_s};
    QTest::newRow("grown at the front") << QStringList{u"al"_s, u"cal"_s, u"ical"_s};
    QTest::newRow("capitals after lower case") << QStringList{u"co"_s, u"COU"_s, u"Cour"_s, u"Co"_s, u"cO"_s};
    QTest::newRow("erased then typed anew") << QStringList{u"mech"_s, u"me"_s, u"mea"_s};
    // The end of one name and the start of the next, as one text: found in no single name.
    QTest::newRow("never across two names") << QStringList{u"e"_s, u"e\nm"_s, u"ce\nmec"_s, u"s\n"_s};
}

// Each text is set straight into the field, one after another. The expected names are recomputed
// from scratch each time by a lowercase contains on every known name, then compared with the shown
// names and with each cell's label.
void TestSeeAll::everyEditFindsWhatAFreshSearchFinds()
{
    QFETCH(QStringList, texts);
    const SharedCardList cards = sampleCards();
    SeeAllPage *page = openPage(cards);
    QVERIFY(page);
    for (const QString &text : texts) {
        page->searchField()->setText(text);
        QCOMPARE(page->searchQuery(), page->searchField()->text());
        QStringList expected;
        for (const CardRef &card : *cards) {
            const QString name = nameOf(card);
            if (name != u"<foreign>"_s && name.toLower().contains(page->searchQuery().toLower()))
                expected << name;
        }
        QCOMPARE(shownNames(page), expected);
        QCOMPARE(page->grid()->count(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            auto *view = qobject_cast<CardView *>(page->grid()->cellWidget(i));
            QVERIFY2(view, qPrintable(u"cell %1 for \"%2\""_s.arg(i).arg(text)));
            QCOMPARE(view->nameLabel()->text(), expected.at(i));
        }
    }
}

void TestSeeAll::aCellShowingAnotherCardOpensThatCard()
{
    // More cards than the grid shows: a card found by the search gets a cell another card had.
    auto cards = std::make_shared<CardList>();
    // Two hundred names padded to three digits, so "199" matches only the last card, which sits
    // far beyond the first cells.
    for (int i = 0; i < 200; ++i)
        cards->append(
            std::make_shared<DepartmentCard>(QString(), u"Department %1"_s.arg(i, 3, 10, QLatin1Char('0'))));
    SeeAllPage *page = openPage(cards);
    QVERIFY(page);
    QVERIFY(page->grid()->cellWidget(0));
    page->searchField()->setText(u"199"_s);
    QCOMPARE(shownNames(page), QStringList{u"Department 199"_s});

    // Cell 0 must now show card 199 in both its label and its accessible name, and clicking it
    // must open that card's SubjectPage.
    auto *view = qobject_cast<CardView *>(page->grid()->cellWidget(0));
    QVERIFY(view);
    QCOMPARE(view->nameLabel()->text(), u"Department 199"_s);
    QCOMPARE(view->accessibleName(), u"Department 199"_s);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(20, 20));
    QTRY_VERIFY(!m_navigator->isTransitioning());
    auto *opened = qobject_cast<SubjectPage *>(m_navigator->topPage());
    QVERIFY(opened);
    QCOMPARE(opened->deptName(), u"Department 199"_s);
}

QTEST_MAIN(TestSeeAll)
#include "tst_see_all.moc"
