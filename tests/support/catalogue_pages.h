#pragma once

#include "await_sync.h"
#include "cloud_fixture.h"
#include "screen_looks.h"

#include "RedirectedPages/catalogue_search_page.h"
#include "RedirectedPages/result_area.h"

#include "velnor/toolkit/cloud_exception.h"
#include "velnor/toolkit/document_db.h"
#include "velnor/ui/lazy_grid.h"
#include "velnor/ui/lazy_list.h"
#include "velnor/ui/navigator.h"
#include "velnor/ui/search_field.h"

#include <QDateTime>
#include <QJsonObject>
#include <QTest>

#include <memory>

// What the catalogue page tests share: a window over the real local service, the end of a page's
// latest reads, its cards, stored timestamps of a local time, and the text a failing read gives
// through the client.
namespace velnor::testing {

// Waits until the result area shows something other than the spinner.
inline bool waitForResult(const app::ResultArea *area)
{
    return QTest::qWaitFor([area] { return area->showing() != app::ResultArea::Showing::Spinner; }, 60000);
}

// Types `typed` into the page's search field: the spinner shows at once (every keystroke reads
// again), then the new result. Empty when it does; else what went wrong.
inline QString searchFor(app::CatalogueSearchPage *page, const QString &typed)
{
    QTest::keyClicks(page->searchField()->editor(), typed);
    if (page->resultArea()->showing() != app::ResultArea::Showing::Spinner)
        return QStringLiteral("no spinner after typing");
    if (page->searchQuery() != typed.toLower())
        return QStringLiteral("search query ") + page->searchQuery();
    return waitForResult(page->resultArea()) ? QString() : QStringLiteral("no result after typing");
}

// The built cell `index` of the page's grid or list as a Card; null while it is not built.
template <typename Card>
Card *cardAt(const app::CatalogueSearchPage *page, int index)
{
    QWidget *content = page->resultArea()->content();
    if (auto *grid = qobject_cast<ui::LazyGrid *>(content))
        return qobject_cast<Card *>(grid->cellWidget(index));
    if (auto *list = qobject_cast<ui::LazyList *>(content))
        return qobject_cast<Card *>(list->cellWidget(index));
    return nullptr;
}

// What `textOf` reads from each card the page's grid or list shows, in order; "<not built>" for a
// cell out of view, nothing while no grid or list shows.
template <typename Card, typename Text>
QStringList shownTexts(const app::CatalogueSearchPage *page, Text textOf)
{
    QWidget *content = page->resultArea()->content();
    int count = 0;
    if (auto *grid = qobject_cast<ui::LazyGrid *>(content))
        count = grid->count();
    else if (auto *list = qobject_cast<ui::LazyList *>(content))
        count = list->count();
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        const Card *card = cardAt<Card>(page, i);
        texts.append(card ? textOf(card) : QStringLiteral("<not built>"));
    }
    return texts;
}

// An import-format timestamp of a local date and time.
inline QJsonObject localTimestamp(int year, int month, int day, int hour, int minute)
{
    const QDateTime local(QDate(year, month, day), QTime(hour, minute));
    return QJsonObject{{QStringLiteral("$timestamp"), local.toUTC().toString(Qt::ISODate)}};
}

// The text of the failure that reading `collection` gives now, or empty when it succeeds.
inline QString readFailure(toolkit::DocumentDb *db, const QString &collection)
{
    try {
        awaitSync(db->collection(collection).get());
    } catch (const toolkit::CloudException &error) {
        return error.text();
    }
    return {};
}

// Empty when a subject, notes or topics page shows its search field with `hint`, outlined in grey 1
// wide with corners of 10, and its result area 16 below it; else what is wrong.
inline QString searchPageFault(const QWidget *page, const ui::SearchField *field, const app::ResultArea *area,
                               const QString &hint)
{
    const QString fault = searchFieldFault(field, hint, 0xFF9E9E9E, 1, 0x00000000, 10);
    if (!fault.isEmpty())
        return fault;
    const int fieldBottom = field->mapTo(page, QPoint(0, field->height())).y();
    const int areaTop = area->mapTo(page, QPoint(0, 0)).y();
    return areaTop - fieldBottom == 16
               ? QString()
               : QStringLiteral("result area %1 below the field").arg(areaTop - fieldBottom);
}

// The columns of a card's text table: which text of the card, and how it must look.
inline void addCardTextColumns()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<int>("weight");
    QTest::addColumn<qint64>("colour");
}

// Checks the current row against the card text `part` names, found by `textOf`.
template <typename Find>
QString cardTextFault(Find textOf)
{
    QFETCH(QString, part);
    QFETCH(int, pixelSize);
    QFETCH(int, weight);
    QFETCH(qint64, colour);
    const QString fault = lookFault(textOf(part), TextLook{pixelSize, weight, colour});
    return fault.isEmpty() ? fault : part + QStringLiteral(": ") + fault;
}

// The rows of a notes or topic card, which show their texts alike.
inline void addDocumentCardTextRows()
{
    addCardTextColumns();
    QTest::newRow("title") << QStringLiteral("title") << 16 << int(QFont::Bold) << qint64(0xDD000000);
    QTest::newRow("date") << QStringLiteral("date") << 13 << int(QFont::Bold) << qint64(0xFF9E9E9E);
}

// Checks the current row of addDocumentCardTextRows() on `card`.
template <typename Card>
QString documentCardTextFault(const Card *card)
{
    return cardTextFault([card](const QString &part) -> QWidget * {
        return part == QLatin1String("title") ? static_cast<QWidget *>(card->titleLabel())
                                              : card->dateLabel();
    });
}

// The real local service on a temporary folder that holds one test's catalogue and, before each case,
// a signed-in student and a new window whose navigator stands on a blank page, for a catalogue page
// to be pushed on.
class CataloguePageFixture final
{
public:
    static inline const QString kStudent = QStringLiteral("student@example.org");

    // From initTestCase.
    bool start(const QJsonObject &catalogue)
    {
        m_cloud = std::make_unique<CloudFixture>();
        return m_cloud->importDocuments(catalogue) && m_cloud->start(CloudFixture::Project::Fresh);
    }
    // From init.
    bool openWindow(const QSize &size)
    {
        if (!m_cloud->signInStudent(kStudent))
            return false;
        m_window = std::make_unique<QWidget>();
        m_window->resize(size);
        m_navigator = new ui::Navigator(m_window.get());
        m_navigator->setGeometry(m_window->rect());
        m_navigator->push(ui::Route::page([] { return new QWidget; }));
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window.get());
    }
    // From cleanup and cleanupTestCase.
    void closeWindow() { m_window.reset(); }
    void stop() { m_cloud.reset(); }

    CloudFixture &cloud() const { return *m_cloud; }
    app::AppServices services() const { return m_cloud->services(); }
    QWidget *window() const { return m_window.get(); }
    ui::Navigator *navigator() const { return m_navigator; }

    // Pushes the page `make` builds with the services and returns it.
    template <typename Page, typename Make>
    Page *open(Make make)
    {
        const app::AppServices services = m_cloud->services();
        m_navigator->push(ui::Route::page([services, make] { return make(services); }));
        return qobject_cast<Page *>(m_navigator->topPage());
    }

    // Signs the student out and gives the text of the failure that reading `collection` gives now.
    QString signedOutFailure(const QString &collection)
    {
        if (!m_cloud->signOut())
            return {};
        return readFailure(m_cloud->services().db, collection);
    }

private:
    std::unique_ptr<CloudFixture> m_cloud;
    std::unique_ptr<QWidget> m_window;
    ui::Navigator *m_navigator = nullptr;
};

} // namespace velnor::testing
