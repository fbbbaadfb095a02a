/*
 * Turns a runQuery request's structured query into a StructuredQuery and applies its ordering and
 * paging to a collection's documents. parse screens the top-level clauses first, dropping those
 * given as null and refusing unknown or unsupported ones. It then reads the single collection,
 * hands the where and orderBy clauses to parseWhere and parseOrderBy, and reads offset and limit
 * through count. Every failure leaves its reason in *error and yields nothing. The equality filter
 * is only parsed here and left in filterField and filterValue for the caller, while arrange
 * applies order, offset and limit to documents given in identifier order.
 */
#include "structured_query.h"

#include "document_store.h"
#include "field_path.h"
#include "resource_path.h"
#include "value_codec.h"
#include "value_order.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace velnor::localcloud::detail {

namespace {

// Field path text of the document name, compared as text with the paths given in filters and
// orders.
const QString nameField = QString::fromUtf16(FieldPath::documentName);

QString jsonText(const QJsonValue &v)
{
    // Wraps the value in an array, serialises it compactly and cuts off the brackets, so the
    // string UP becomes "UP" with its quotes and the number 7 stays 7.
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).chopped(1).mid(1));
}

// An int32 given as a JSON number or a decimal string, as the service's JSON mapping reads it.
std::optional<qint64> int32Value(const QJsonValue &v)
{
    qint64 n = 0;
    // A double must be whole. The first bound only keeps the cast to qint64 defined, and the int32
    // range is checked below for both forms: 5.0 gives 5, while 5.5 and 3e9 give nothing, and the
    // string "-7" gives -7.
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d != std::trunc(d) || std::abs(d) > 2147483648.0)
            return std::nullopt;
        n = qint64(d);
    } else if (v.isString()) {
        bool ok = false;
        n = v.toString().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Both forms end here, so the string "3000000000" parses as a 64-bit number but is still
    // refused.
    if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return n;
}

// Reads an offset or limit clause. If the clause is absent, it gives nothing and leaves *error
// alone. A non-int32 value sets *error and returns -1, and a negative int32 sets *error yet still
// returns the number, so callers must test *error to learn of failure.
std::optional<qint64> count(const QJsonObject &query, const QString &clause, QString *error)
{
    if (!query.contains(clause))
        return std::nullopt;
    const QJsonValue v = query.value(clause);
    const auto n = int32Value(v);
    if (!n) {
        *error = u"Invalid value at 'structured_query.%1' (TYPE_INT32), %2"_s.arg(clause, jsonText(v));
        return -1;
    }
    if (*n < 0)
        *error = u"Invalid value for %1: must not be negative."_s.arg(clause);
    return n;
}

// Ascending unless the direction says otherwise; nothing when it names no direction.
std::optional<bool> isDescending(const QJsonValue &direction)
{
    // A missing direction counts as ascending.
    if (direction.isUndefined())
        return false;
    // The enumeration by name or by number.
    static const QStringList names = {u"DIRECTION_UNSPECIFIED"_s, u"ASCENDING"_s, u"DESCENDING"_s};
    // A whole number indexes the enumeration, so 2 and "DESCENDING" mean descending, while 0, 1,
    // "ASCENDING" and "DIRECTION_UNSPECIFIED" mean ascending. The values 1.5, 3 and "UP" give -1
    // or an out-of-range index and so nothing.
    const qsizetype index = direction.isString() ? names.indexOf(direction.toString())
                            : direction.isDouble() && direction.toDouble() == direction.toInt()
                                ? direction.toInt()
                                : -1;
    if (index < 0 || index >= names.size())
        return std::nullopt;
    return index == 2;
}

} // namespace

std::optional<StructuredQuery> StructuredQuery::parse(const QJsonObject &given, QString *error)
{
    // Cleared first because the final check treats any message at all as failure.
    error->clear();
    static const QStringList clauses = {u"select"_s, u"from"_s,   u"where"_s, u"orderBy"_s,    u"startAt"_s,
                                        u"endAt"_s,  u"offset"_s, u"limit"_s, u"findNearest"_s};
    static const QStringList supported = {u"from"_s, u"where"_s, u"orderBy"_s, u"offset"_s, u"limit"_s};
    QJsonObject query = given;
    // Iterates the given object while removing null clauses from the copy, so later reads see only
    // clauses actually given.
    for (auto it = given.constBegin(); it != given.constEnd(); ++it) {
        if (!clauses.contains(it.key())) {
            *error = u"Invalid JSON payload received. Unknown name \"%1\" at 'structured_query': Cannot find "
                     u"field."_s.arg(it.key());
            return std::nullopt;
        }
        if (it.value().isNull()) { // a clause given as null is one left out
            query.remove(it.key());
            continue;
        }
        if (!supported.contains(it.key())) {
            *error = u"Unsupported query clause \"%1\"."_s.arg(it.key());
            return std::nullopt;
        }
    }
    StructuredQuery out;
    // A missing or non-array from reads as empty and at(0) then yields undefined, so both cases
    // reach the one-collection check with an empty collectionId.
    const QJsonArray from = query.value(u"from").toArray();
    const QJsonObject selector = from.at(0).toObject();
    out.collectionId = selector.value(u"collectionId").toString();
    if (from.size() != 1 || selector.value(u"allDescendants").toBool() || out.collectionId.isEmpty()) {
        *error = u"The query must name exactly one collection."_s;
        return std::nullopt;
    }
    // An empty result means the identifier is usable; any text becomes the reply's message.
    if (*error = ResourcePath::identifierProblem(out.collectionId); !error->isEmpty())
        return std::nullopt;
    if (query.contains(u"where") && !out.parseWhere(query.value(u"where"), error))
        return std::nullopt;
    if (query.contains(u"orderBy") && !out.parseOrderBy(query.value(u"orderBy"), error))
        return std::nullopt;
    // An offset error does not stop parsing: both counts are read and *error is checked once
    // afterwards, so when both are bad the limit's message is reported.
    if (const auto offset = count(query, u"offset"_s, error))
        out.m_offset = *offset;
    // Nothing when limit is absent, meaning no limit.
    out.m_limit = count(query, u"limit"_s, error);
    if (!error->isEmpty())
        return std::nullopt;
    return out;
}

// Accepts only a where object holding exactly one fieldFilter whose op is EQUAL. The path must
// parse and must not be the document name, and the value is normalised so filterValue has the same
// canonical form as stored values.
bool StructuredQuery::parseWhere(const QJsonValue &whereValue, QString *error)
{
    const QJsonObject where = whereValue.toObject();
    const QJsonObject filter = where.value(u"fieldFilter").toObject();
    if (where.size() != 1 || filter.value(u"op").toString() != u"EQUAL") {
        *error = u"Only a single EQUAL field filter is supported."_s;
        return false;
    }
    const QString path = filter.value(u"field").toObject().value(u"fieldPath").toString();
    filterField = FieldPath::parse(path);
    if (!filterField) {
        *error = u"Invalid field path in the filter."_s;
        return false;
    }
    if (path == nameField) { // documents are not stored under their name: it would match nothing
        *error = u"A filter on the document name is not supported."_s;
        return false;
    }
    const auto value = ValueCodec::normalizeValue(filter.value(u"value"), error);
    if (!value)
        return false;
    filterValue = *value;
    return true;
}

// Walks the orders in sequence, keeping at most one field order plus an optional document-name
// order, which must come last. For example, a DESCENDING then name ASCENDING sets the field
// descending and the name ascending, while a then b fails, and name then a fails. An order on a
// alone by DESCENDING makes ties go by name descending.
bool StructuredQuery::parseOrderBy(const QJsonValue &orderBy, QString *error)
{
    if (!orderBy.isArray()) {
        *error = u"Invalid value at 'structured_query.order_by': expected a list of orders."_s;
        return false;
    }
    const QJsonArray orders = orderBy.toArray();
    std::optional<QString> name;
    QString orderedText;
    std::optional<bool> lastDescending;
    for (qsizetype i = 0; i < orders.size(); ++i) {
        const QJsonObject order = orders[i].toObject();
        const QString text = order.value(u"field").toObject().value(u"fieldPath").toString();
        const QJsonValue direction = order.value(u"direction");
        // The direction is checked before the path, so an order that is bad in both reports its
        // direction.
        lastDescending = isDescending(direction);
        if (!lastDescending) {
            *error = u"Invalid value at 'structured_query.order_by[%1].direction' "
                     u"(type.googleapis.com/google.firestore.v1.StructuredQuery.Direction), %2"_s.arg(
                         QString::number(i), jsonText(direction));
            return false;
        }
        const auto path = FieldPath::parse(text);
        if (!path) {
            *error = u"Invalid field path \"%1\" in the order."_s.arg(text);
            return false;
        }
        // Any entry after a name order is refused, even a second name order.
        if (name) {
            *error = u"Order by clause cannot contain more fields after the key %1"_s.arg(text);
            return false;
        }
        if (text == nameField) {
            name = text;
            m_nameDescending = *lastDescending;
        } else if (m_orderField && text == orderedText) {
            *error = u"Order by clause cannot contain duplicate fields %1"_s.arg(text);
            return false;
        } else if (m_orderField) {
            *error = u"Unsupported query clause \"orderBy\": ordering by more than one field."_s;
            return false;
        } else {
            m_orderField = path;
            orderedText = text;
            m_fieldDescending = *lastDescending;
        }
    }
    // Without an explicit order by name, ties go by name in the direction of the last order.
    if (!name)
        m_nameDescending = lastDescending.value_or(false);
    return true;
}

// With a field order, each document's fields are decoded and documents lacking the field are
// dropped. The rest sort by ValueOrder::compare on that field, with ties broken by the
// identifier's UTF-8 bytes in the name direction. Without a field order, the input's identifier
// order is kept or reversed, and offset and limit are applied last either way.
QList<StoredDocument> StructuredQuery::arrange(QList<StoredDocument> documents) const
{
    if (m_orderField) {
        struct Keyed
        {
            QJsonObject value;
            QByteArray id;
            qsizetype index;
        };
        QList<Keyed> keyed;
        // The original index is kept so each document can be moved, not copied, into its sorted
        // place.
        for (qsizetype i = 0; i < documents.size(); ++i) {
            const QJsonObject fields = QJsonDocument::fromJson(documents[i].fieldsJson).object();
            if (auto value = FieldPath::valueIn(fields, *m_orderField))
                keyed.append({*value, documents[i].id.toUtf8(), i});
        }
        // The field direction applies only to the value comparison; equal values fall back to the
        // name direction, which may differ from it.
        std::sort(keyed.begin(), keyed.end(), [this](const Keyed &a, const Keyed &b) {
            if (const auto c = ValueOrder::compare(a.value, b.value); c != 0)
                return m_fieldDescending ? c > 0 : c < 0;
            return m_nameDescending ? b.id < a.id : a.id < b.id;
        });
        QList<StoredDocument> ordered;
        ordered.reserve(keyed.size());
        for (const Keyed &k : std::as_const(keyed))
            ordered.append(std::move(documents[k.index]));
        documents = std::move(ordered);
    } else if (m_nameDescending) {
        // Relies on the input already being in ascending identifier order.
        std::reverse(documents.begin(), documents.end());
    }
    // The offset is clamped to the list size, so an offset past the end leaves nothing. With 5
    // documents, offset 2 and limit 2, the third and fourth documents remain.
    documents.remove(0, std::min<qsizetype>(m_offset, documents.size()));
    // m_limit is never negative here because parse refuses negative counts, and a limit of 0
    // empties the list.
    if (m_limit && *m_limit < documents.size())
        documents.resize(*m_limit);
    return documents;
}

} // namespace velnor::localcloud::detail
