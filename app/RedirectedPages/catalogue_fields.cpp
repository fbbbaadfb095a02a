/*
 * Reads a document field as text, turns a caught exception into display text, and formats stored
 * timestamps as day/month/year in the machine's time zone.
 */
#include "catalogue_fields.h"

#include <QDateTime>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace velnor::app {

std::optional<QString> catalogueText(const toolkit::FieldMap &fields, const QString &name)
{
    const auto found = fields.constFind(name);
    if (found == fields.cend() || !found->isString())
        return std::nullopt;
    return found->toString();
}

QString failureText(const std::exception &error)
{
    // The exception's text is read as UTF-8.
    return QString::fromUtf8(error.what());
}

namespace {

QDateTime localTime(const toolkit::Timestamp &timestamp)
{
    // Only the whole seconds are used. Any finer part of the timestamp plays no part in the day or
    // the minute shown.
    return QDateTime::fromSecsSinceEpoch(timestamp.seconds, QTimeZone::systemTimeZone());
}

QString dayText(const QDate &day)
{
    return u"%1/%2/%3"_s.arg(day.day()).arg(day.month()).arg(day.year());
}

} // namespace

QString localDayText(const toolkit::Timestamp &timestamp)
{
    return dayText(localTime(timestamp).date());
}

QString localDayAndTimeText(const toolkit::Timestamp &timestamp)
{
    const QDateTime local = localTime(timestamp);
    return u"%1 at %2:%3"_s.arg(dayText(local.date())).arg(local.time().hour()).arg(local.time().minute());
}

} // namespace velnor::app
