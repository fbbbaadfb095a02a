#pragma once

#include "await_sync.h"
#include "screen_looks.h"

#include "RedirectedPages/result_area.h"

#include "velnor/toolkit/cloud_exception.h"
#include "velnor/toolkit/document_db.h"

#include <QDateTime>
#include <QJsonObject>
#include <QTest>

// What the catalogue page tests share: the end of a page's latest reads, stored timestamps of a
// local time, and the text a failing read gives through the client.
namespace velnor::testing {

// Waits until the result area shows something other than the spinner.
inline bool waitForResult(const app::ResultArea *area)
{
    return QTest::qWaitFor([area] { return area->showing() != app::ResultArea::Showing::Spinner; }, 60000);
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

} // namespace velnor::testing
