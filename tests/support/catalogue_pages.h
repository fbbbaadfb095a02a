#pragma once

#include "await_sync.h"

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

} // namespace velnor::testing
