/*
 * Tests NotesPage against one fixture catalogue that CataloguePageFixture loads once for the whole
 * run. Each test opens its own 1100 by 700 window, builds a NotesPage through open() and waits on
 * the result area before it reads cards, messages or the grid. The catalogue's five notes under
 * d1/s1 each stress one fallback: a missing or wrongly typed title, kind, date or address. The
 * data-driven tests pick a card by its grid index, which follows the identifiers n1 to n5. The
 * last test taps a card and reads the address that the reader page on top of the navigator was
 * given.
 */
#include "Card_Widgets/modern_note_card.h"
#include "MainScreens/card_name_label.h"
#include "PDFViewer/fileViewer.h"
#include "RedirectedPages/NotesPage.h"
#include "Reusable_Widget/WindowsTitleBar.h"
#include "catalogue_pages.h"
#include "screen_frame.h"

#include "velnor/ui/app_bar.h"
#include "velnor/ui/icon_label.h"

using namespace Qt::StringLiterals;
using namespace velnor::app;
using velnor::testing::CataloguePageFixture;
using velnor::testing::localTimestamp;
using velnor::testing::searchFor;
using velnor::testing::waitForResult;

namespace {

// Both d1 and d2 carry this name, so the tests can show that only the first department's subjects
// are read.
const QString Dept = u"Physics Dept"_s;

// The notes of d1/s1 come back by identifier, n1 .. n5; d2 has the same name but comes second.
QJsonObject catalogue()
{
    // Path prefix of the notes under d1's subject s1; the five notes share it and differ only in
    // the last segment.
    const QString s1 = u"notes/d1/subjects/s1/content/"_s;
    // n4 has no fields and n5 has fields of the wrong JSON kind, so both stand for the fallback
    // cases. s2 has no content at all, and d2's note must never appear on d1's page.
    return QJsonObject{
        {u"notes/d1"_s, QJsonObject{{u"department"_s, Dept}}},
        {u"notes/d1/subjects/s1"_s, QJsonObject{{u"subject"_s, u"Mechanics"_s}}},
        {s1 + u"n1"_s, QJsonObject{{u"content"_s, u"Physics Notes"_s},
                                   {u"type"_s, u"pdf"_s},
                                   {u"fileURL"_s, u"https://example.org/physics notes.pdf?v=2#page=3"_s},
                                   {u"uploadedDate"_s, localTimestamp(2024, 7, 9, 8, 5)}}},
        {s1 + u"n2"_s, QJsonObject{{u"content"_s, u"Lecture Slides"_s},
                                   {u"type"_s, u"ppt"_s},
                                   {u"uploadedDate"_s, u"March 2024"_s}}},
        {s1 + u"n3"_s, QJsonObject{{u"content"_s, u"Capital Kind"_s},
                                   {u"type"_s, u"PDF"_s},
                                   {u"uploadedDate"_s, 20240709}}},
        {s1 + u"n4"_s, QJsonObject{}},
        // Values of the wrong kind count as missing.
        {s1 + u"n5"_s, QJsonObject{{u"content"_s, 7}, {u"type"_s, true}, {u"fileURL"_s, 3}}},
        {u"notes/d1/subjects/s2"_s, QJsonObject{{u"subject"_s, u"Optics"_s}}},
        {u"notes/d2"_s, QJsonObject{{u"department"_s, Dept}}},
        {u"notes/d2/subjects/s1/content/z"_s, QJsonObject{{u"content"_s, u"Of The Second Department"_s}}},
    };
}

// Returns the card in the given grid cell through the shared helper; the tests verify it before
// they use it.
ModernNoteCard *cardAt(const NotesPage *page, int index)
{
    return velnor::testing::cardAt<ModernNoteCard>(page, index);
}

// The title texts of the cards shown, in grid order, so that tests can compare whole result lists
// at once.
QStringList shownTitles(const NotesPage *page)
{
    return velnor::testing::shownTexts<ModernNoteCard>(
        page, [](const ModernNoteCard *card) { return card->titleLabel()->text(); });
}

} // namespace

// Every test opens a NotesPage of its own in a fresh window, so the search text and scroll state
// of one test do not carry into the next.
class TestNotesPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The catalogue is loaded into the fixture once for every test, while init and cleanup open
    // and close a window around each test.
    void initTestCase() { QVERIFY(m_pages.start(catalogue())); }
    void init() { QVERIFY(m_pages.openWindow(QSize(1100, 700))); }
    void cleanup() { m_pages.closeWindow(); }
    void cleanupTestCase() { m_pages.stop(); }

    // Expects all five notes in identifier order, with n4 and n5 titled Unknown, and nothing from
    // d2 although it has the same department name.
    void showsTheSubjectsNotesOfTheFirstDepartment()
    {
        NotesPage *page = open(u"Mechanics"_s, Dept, u"s1"_s);
        QVERIFY(page->findChild<WindowTitleBar *>());
        QCOMPARE(page->appBar()->title(), u"Mechanics"_s);
        QCOMPARE(page->searchField()->hint(), u"Search Notes..."_s);
        QVERIFY(waitForResult(page->resultArea()));
        QCOMPARE(shownTitles(page), (QStringList{u"Physics Notes"_s, u"Lecture Slides"_s, u"Capital Kind"_s,
                                                 u"Unknown"_s, u"Unknown"_s}));
        // The grid is laid out in five columns, 16 apart vertically.
        auto *grid = qobject_cast<velnor::ui::LazyGrid *>(page->resultArea()->content());
        QCOMPARE(grid->columns(), 5);
        QCOMPARE(grid->verticalSpacing(), 16);
        QCOMPARE(cardAt(page, 0)->accessibleName(), u"Physics Notes"_s);
    }

    void frameAndSearchAsBuilt()
    {
        NotesPage *page = open(u"Mechanics"_s, Dept, u"s1"_s);
        // The frame is measured only once the navigator's transition has ended, so that the page
        // stands at its final geometry.
        QTRY_VERIFY(!m_pages.navigator()->isTransitioning());
        QString fault = velnor::testing::frameFault(page, false);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        fault = velnor::testing::searchPageFault(page, page->searchField(), page->resultArea(),
                                                 u"Search Notes..."_s);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // The rows come from the shared helper, and each row is checked against the first card.
    void cardTextsAsBuilt_data() { velnor::testing::addDocumentCardTextRows(); }

    void cardTextsAsBuilt()
    {
        NotesPage *page = open(u"Mechanics"_s, Dept, u"s1"_s);
        QVERIFY(waitForResult(page->resultArea()));
        ModernNoteCard *card = cardAt(page, 0);
        QVERIFY(card);
        const QString fault = velnor::testing::documentCardTextFault(card);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // The box must fill its grid cell exactly, while the shadow must show just outside the cell
    // and be gone halfway across the gap.
    void shadowShowsBesideAndBelowTheCard()
    {
        NotesPage *page = open(u"Mechanics"_s, Dept, u"s1"_s);
        QVERIFY(waitForResult(page->resultArea()));
        QTRY_VERIFY(!m_pages.navigator()->isTransitioning());
        auto *grid = qobject_cast<velnor::ui::LazyGrid *>(page->resultArea()->content());
        QVERIFY(cardAt(page, 0));
        // The box fills its cell; its shadow falls into the gaps right of it and below it.
        const QRect cell = grid->cellRect(0);
        // boxRect is in the card's own coordinates, so the cell is moved by minus the card's
        // position before the two are compared.
        QCOMPARE(cardAt(page, 0)->boxRect().toRect(), cell.translated(-cardAt(page, 0)->pos()));
        const QImage image = grid->viewport()->grab().toImage();
        // A pixel counts as shaded when its grey is below 250, which leaves pure white and
        // near-white pixels out.
        const auto shaded = [&image](QPoint p) { return qGray(image.pixel(p)) < 250; };
        QVERIFY(shaded(QPoint(cell.right() + 2, cell.center().y())));
        QVERIFY(shaded(QPoint(cell.center().x(), cell.bottom() + 3)));
        // Halfway across the gap the shadow has faded out.
        QVERIFY(!shaded(QPoint(cell.right() + NotesPage::CellSpacing / 2 + 1, cell.center().y())));
    }

    // An unknown department gives the exception text. A subject with no notes and an unknown
    // subject give the same message, and a search without a match gives its own.
    void messages_data()
    {
        QTest::addColumn<QString>("deptName");
        QTest::addColumn<QString>("subjectDocId");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such department")
            << u"Chemistry"_s << u"s1"_s << QString()
            << u"Error: Exception: No department found matching the provided departmentDocId."_s;
        QTest::newRow("subject without notes")
            << Dept << u"s2"_s << QString() << u"No notes found for this topic."_s;
        QTest::newRow("no such subject")
            << Dept << u"nope"_s << QString() << u"No notes found for this topic."_s;
        QTest::newRow("search matches no title")
            << Dept << u"s1"_s << u"zebra"_s << u"No notes found matching your search."_s;
    }

    void messages()
    {
        QFETCH(QString, deptName);
        QFETCH(QString, subjectDocId);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        // The subject title passed here plays no part in which message is shown.
        NotesPage *page = open(u"Subject"_s, deptName, subjectDocId);
        QVERIFY(waitForResult(page->resultArea()));
        if (!typed.isEmpty()) {
            const QString fault = searchFor(page, typed);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
        QCOMPARE(page->resultArea()->message(), message);
        // Whenever a message is shown, the result area holds no grid content.
        QVERIFY(!page->resultArea()->content());
    }

    void aFailedReadShowsTheClientsText()
    {
        // The fixture's failure text for a read of notes; the page must show it unchanged after
        // the prefix "Error: ".
        const QString failure = m_pages.signedOutFailure(u"notes"_s);
        QVERIFY(!failure.isEmpty());
        NotesPage *page = open(u"Mechanics"_s, Dept, u"s1"_s);
        QVERIFY(waitForResult(page->resultArea()));
        QCOMPARE(page->resultArea()->message(), u"Error: "_s + failure);
    }

    // "unk" finds n4 and n5, so the search runs on the title as shown, fallback included. "kind"
    // finds a match in the middle of a title.
    void searchIgnoresCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("capitals") << u"PHY"_s << QStringList{u"Physics Notes"_s};
        QTest::newRow("the unnamed as unknown") << u"unk"_s << QStringList{u"Unknown"_s, u"Unknown"_s};
        QTest::newRow("inside the title") << u"kind"_s << QStringList{u"Capital Kind"_s};
    }

    void searchIgnoresCase()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, titles);
        NotesPage *page = open(u"Mechanics"_s, Dept, u"s1"_s);
        QVERIFY(waitForResult(page->resultArea()));
        const QString fault = searchFor(page, typed);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(shownTitles(page), titles);
    }

    // The kind is matched case-sensitively: "PDF" is not "pdf" and gets the third glyph and
    // colour. A kind that is missing or not text falls back to the pdf look.
    void iconByKind_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<uint>("glyph");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("pdf") << 0 << 0xF1C1u << QRgb(0xFFF44336);
        QTest::newRow("ppt") << 1 << 0xF1C4u << QRgb(0xFFFF9800);
        QTest::newRow("PDF is another kind") << 2 << 0xF1C2u << QRgb(0xFF2196F3);
        QTest::newRow("absent reads pdf") << 3 << 0xF1C1u << QRgb(0xFFF44336);
        QTest::newRow("not text reads pdf") << 4 << 0xF1C1u << QRgb(0xFFF44336);
    }

    void iconByKind()
    {
        QFETCH(int, index);
        QFETCH(uint, glyph);
        QFETCH(QRgb, colour);
        NotesPage *page = open(u"Mechanics"_s, Dept, u"s1"_s);
        QVERIFY(waitForResult(page->resultArea()));
        ModernNoteCard *card = cardAt(page, index);
        QVERIFY(card);
        QCOMPARE(uint(card->icon()->codePoint()), glyph);
        QCOMPARE(card->icon()->color(), QColor::fromRgba(colour));
        QCOMPARE(card->icon()->glyphStyle(), velnor::ui::IconGlyph::Style::Regular);
    }

    // A timestamp is shown as day/month/year in local time, so July 9 reads 9/7/2024. Text is
    // shown as stored, a number as its decimal digits, and a missing date as Unknown Date.
    void uploadDate_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("shown");
        QTest::newRow("timestamp, local day") << 0 << u"Uploaded: 9/7/2024"_s;
        QTest::newRow("text as stored") << 1 << u"Uploaded: March 2024"_s;
        QTest::newRow("number as its decimal") << 2 << u"Uploaded: 20240709"_s;
        QTest::newRow("none") << 3 << u"Uploaded: Unknown Date"_s;
    }

    void uploadDate()
    {
        QFETCH(int, index);
        QFETCH(QString, shown);
        NotesPage *page = open(u"Mechanics"_s, Dept, u"s1"_s);
        QVERIFY(waitForResult(page->resultArea()));
        QVERIFY(cardAt(page, index));
        QCOMPARE(cardAt(page, index)->dateLabel()->text(), shown);
    }

    void tapOpensTheReaderWithTheAddress_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("address");
        QTest::newRow("as stored") << 0 << u"https://example.org/physics notes.pdf?v=2#page=3"_s;
        QTest::newRow("none reads #") << 3 << u"#"_s;
        QTest::newRow("not text reads #") << 4 << u"#"_s;
    }

    // Clicks the card, waits for the transition and expects a FileViewerPage on top. It must hold
    // the stored address unchanged, with its space, query and fragment, or "#" when the address is
    // missing or not text.
    void tapOpensTheReaderWithTheAddress()
    {
        QFETCH(int, index);
        QFETCH(QString, address);
        NotesPage *page = open(u"Mechanics"_s, Dept, u"s1"_s);
        QVERIFY(waitForResult(page->resultArea()));
        QTest::mouseClick(cardAt(page, index), Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(!m_pages.navigator()->isTransitioning());
        auto *reader = qobject_cast<FileViewerPage *>(m_pages.navigator()->topPage());
        QVERIFY(reader);
        QCOMPARE(reader->documentUrl(), address);
    }

private:
    // The factory copies the three strings by value, so the lambda does not depend on the caller's
    // arguments once open returns.
    NotesPage *open(const QString &subjectName, const QString &deptName, const QString &subjectDocId)
    {
        return m_pages.open<NotesPage>([=](const AppServices &services) {
            return new NotesPage(services, subjectName, deptName, subjectDocId);
        });
    }

    CataloguePageFixture m_pages;
};

QTEST_MAIN(TestNotesPage)
#include "tst_notes_page.moc"
