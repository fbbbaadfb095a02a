#pragma once

#include "RedirectedPages/result_area.h"

#include "velnor/toolkit/cloud_exception.h"
#include "velnor/toolkit/document_db.h"

#include <QDateTime>
#include <QJsonObject>
#include <QTest>

#include <qcorotask.h>

#include <memory>

// What the catalogue page tests share: the end of a page's latest reads, stored timestamps of a
// local time, and the text a failing read gives through the client.
namespace catalogue_test {

// Waits until the result area shows something other than the spinner.
inline bool waitForResult(const velnor::app::ResultArea *area)
{
    return QTest::qWaitFor([area] { return area->showing() != velnor::app::ResultArea::Showing::Spinner; },
                           60000);
}

// An import-format timestamp of a local date and time.
inline QJsonObject localTimestamp(int year, int month, int day, int hour, int minute)
{
    const QDateTime local(QDate(year, month, day), QTime(hour, minute));
    return QJsonObject{{QStringLiteral("$timestamp"), local.toUTC().toString(Qt::ISODate)}};
}

// The text of the failure that reading `collection` gives now, or empty when it succeeds.
inline QString readFailure(velnor::toolkit::DocumentDb *db, const QString &collection)
{
    auto text = std::make_shared<QString>();
    auto done = std::make_shared<bool>(false);
    [](velnor::toolkit::DocumentDb *db, QString collection, std::shared_ptr<QString> text,
       std::shared_ptr<bool> done) -> QCoro::Task<> {
        try {
            auto read = db->collection(collection).get();
            co_await std::move(read);
        } catch (const velnor::toolkit::CloudException &error) {
            *text = error.text();
        }
        *done = true;
    }(db, collection, text, done);
    QTest::qWaitFor([done] { return *done; }, 60000);
    return *text;
}

} // namespace catalogue_test
