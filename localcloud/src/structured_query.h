#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velnor::localcloud::detail {

struct StoredDocument;

// A runQuery request's query over one collection: at most one equality filter, an ordering by one
// field and/or by document name, an offset and a limit. Anything else is refused with a reason.
class StructuredQuery final
{
public:
    // Sets *error (the reply's message) when the query is malformed or not supported.
    static std::optional<StructuredQuery> parse(const QJsonObject &query, QString *error);

    QString collectionId;
    std::optional<QStringList> filterField; // equality filter, with filterValue in canonical form
    QJsonObject filterValue;

    // Documents read in identifier order, ordered, offset and limited as the query asks; those
    // lacking the ordered field are left out.
    QList<StoredDocument> arrange(QList<StoredDocument> documents) const;

private:
    bool parseWhere(const QJsonValue &where, QString *error);
    bool parseOrderBy(const QJsonValue &orderBy, QString *error);

    std::optional<QStringList> m_orderField;
    bool m_fieldDescending = false;
    bool m_nameDescending = false;
    qint64 m_offset = 0;
    std::optional<qint64> m_limit;
};

} // namespace velnor::localcloud::detail
