/*
 * Parses a raw Firestore REST path into its project, database, decoded segments below "documents"
 * and an optional ":method" suffix. The parser also tells callers whether a failed path is not a
 * Firestore path at all or a Firestore path that is malformed. It also builds resource names from
 * those parts and checks single ids against the reserved and size rules.
 */
#include "resource_path.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace velnor::localcloud::detail {

namespace {

std::optional<QString> decodeSegment(const QByteArray &raw)
{
    // Percent-decodes first and then requires valid UTF-8: "a%20b" gives "a b", while a stray
    // "%FF" sets the decoder's error and gives nullopt.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(QByteArray::fromPercentEncoding(raw));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<ResourcePath> ResourcePath::parse(const QByteArray &rawPath, Problem *problem)
{
    *problem = Problem::NotFirestore;
    // The leading slash makes raw[0] empty: "/v1/projects/p/databases/d/documents/users/u1" splits
    // into 9 parts.
    QList<QByteArray> raw = rawPath.split('/');
    // "", "v1", "projects", P, "databases", D, "documents[:method]", ...
    if (raw.size() < 7 || !raw[0].isEmpty() || raw[1] != "v1" || raw[2] != "projects" ||
        raw[4] != "databases")
        return std::nullopt;
    *problem = Problem::Malformed;
    QByteArray &last = raw.last();
    ResourcePath path;
    // The method is cut from the last part before raw[6] is checked, so "documents:runQuery"
    // becomes method "runQuery" and part "documents". The colon is searched in the raw bytes, so
    // an encoded "%3A" is not treated as a separator.
    const qsizetype colon = last.lastIndexOf(':');
    if (colon >= 0) {
        path.method = QString::fromLatin1(last.mid(colon + 1));
        last.truncate(colon);
    }
    if (raw[6] != "documents")
        return std::nullopt;
    const auto project = decodeSegment(raw[3]);
    const auto database = decodeSegment(raw[5]);
    if (!project || !database || project->isEmpty() || database->isEmpty())
        return std::nullopt;
    path.project = *project;
    path.database = *database;
    for (qsizetype i = 7; i < raw.size(); ++i) {
        const auto segment = decodeSegment(raw[i]);
        if (!segment)
            return std::nullopt;
        path.segments.append(*segment);
    }
    *problem = Problem::None;
    return path;
}

QString ResourcePath::documentsRoot() const
{
    return u"projects/%1/databases/%2/documents"_s.arg(project, database);
}

QString ResourcePath::nameOf(const QString &relativePath) const
{
    return documentsRoot() + u'/' + relativePath;
}

QString ResourcePath::identifierProblem(const QString &id)
{
    if (id.isEmpty())
        return u"Resource id cannot be empty."_s;
    // The limit counts UTF-8 bytes, not characters; the message quotes only the first 20
    // characters.
    if (id.toUtf8().size() > 1500)
        return u"Resource id \"%1...\" is longer than 1500 bytes."_s.arg(id.left(20));
    if (id.contains(u'/'))
        return u"Resource id \"%1\" cannot contain '/'."_s.arg(id);
    if (id == u"." || id == u"..")
        return u"Resource id \"%1\" is invalid: \".\" and \"..\" are reserved."_s.arg(id);
    // The size check means "__" and "___" pass this rule, while "____" is reserved.
    if (id.size() >= 4 && id.startsWith(u"__") && id.endsWith(u"__"))
        return u"Resource id \"%1\" is invalid because ids matching __.*__ are reserved."_s.arg(id);
    return {};
}

} // namespace velnor::localcloud::detail
