#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace velnor::localcloud::detail {

// A Firestore REST path "/v1/projects/<p>/databases/<d>/documents[/<c>/<d>...][:method]",
// split into decoded segments.
struct ResourcePath
{
    QString project;
    QString database;
    QStringList segments; // below "documents"
    QString method;       // "runQuery", or empty

    enum class Problem { None, NotFirestore, Malformed };
    static std::optional<ResourcePath> parse(const QByteArray &rawPath, Problem *problem);

    bool isDocument() const { return !segments.isEmpty() && segments.size() % 2 == 0; }
    bool isCollection() const { return segments.size() % 2 == 1; }
    // "a/b/c" for the collection or document below "documents".
    QString relative() const { return segments.join(u'/'); }
    QString documentsRoot() const;
    QString nameOf(const QString &relativePath) const;

    // An identifier the service accepts for a collection or a document; else the reason.
    static QString identifierProblem(const QString &id);
};

} // namespace velnor::localcloud::detail
