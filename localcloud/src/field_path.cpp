/*
 * Splits field path text into segments and follows a segment list through a document's
 * REST-encoded fields, descending into map values between segments.
 */
#include "field_path.h"

namespace velnor::localcloud::detail {

// A segment is plain text or a backquoted name in which backslash escapes the next character; e.g.
// "`odd name`.c" gives ["odd name", "c"], while "a..b", "`a`b", "``" and a trailing '.' give
// nothing.
std::optional<QStringList> FieldPath::parse(const QString &text)
{
    QStringList out;
    QString current;
    bool quoted = false, wasQuoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'\\' && i + 1 < text.size())
                current += text[++i];
            else if (c == u'`')
                quoted = false;
            else
                current += c;
        } else if (c == u'`' && current.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == u'.') {
            if (current.isEmpty())
                return std::nullopt;
            out.append(current);
            current.clear();
            wasQuoted = false;
        } else if (wasQuoted) {
            return std::nullopt;
        } else {
            current += c;
        }
    }
    if (quoted || current.isEmpty())
        return std::nullopt;
    out.append(current);
    return out;
}

// Every segment but the last must hold a map value, whose mapValue.fields is searched next; for
// [a,b] the result is fields.a.mapValue.fields.b. An empty path gives nothing.
std::optional<QJsonObject> FieldPath::valueIn(const QJsonObject &fields, const QStringList &path)
{
    QJsonObject current = fields;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QJsonValue v = current.value(path[i]);
        if (!v.isObject())
            return std::nullopt;
        if (i == path.size() - 1)
            return v.toObject();
        current = v.toObject()
                      .value(QLatin1String("mapValue"))
                      .toObject()
                      .value(QLatin1String("fields"))
                      .toObject();
    }
    return std::nullopt;
}

} // namespace velnor::localcloud::detail
