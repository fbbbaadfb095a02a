/*
 * Builds Response values for both services. Every builder ends in json(QByteArray), which sets
 * only the status and the body. authError follows the Identity Toolkit shape and firestoreError
 * follows the Firestore shape, and the helpers below it fix Firestore's status names and HTTP
 * codes.
 */
#include "replies.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace velnor::localcloud::detail {

Response Replies::json(const QJsonObject &object, int status)
{
    // Serializes in compact form, without indentation or newlines.
    return json(QJsonDocument(object).toJson(QJsonDocument::Compact), status);
}

Response Replies::json(const QByteArray &body, int status)
{
    Response r;
    r.status = status;
    r.body = body;
    return r;
}

Response Replies::authError(const QString &message, int status)
{
    // authError("EMAIL_EXISTS") gives
    // {"error":{"code":400,"message":"EMAIL_EXISTS","errors":[{"message":"EMAIL_EXISTS","domain":"global","reason":"invalid"}]}}.
    const QJsonObject detail{
        {u"message"_s, message}, {u"domain"_s, u"global"_s}, {u"reason"_s, u"invalid"_s}};
    const QJsonObject error{{u"code"_s, status}, {u"message"_s, message}, {u"errors"_s, QJsonArray{detail}}};
    return json(QJsonObject{{u"error"_s, error}}, status);
}

Response Replies::firestoreError(int code, const QString &status, const QString &message)
{
    const QJsonObject error{{u"code"_s, code}, {u"message"_s, message}, {u"status"_s, status}};
    // The code serves as both the HTTP status and the body's "code".
    return json(QJsonObject{{u"error"_s, error}}, code);
}

Response Replies::invalidArgument(const QString &message)
{
    return firestoreError(400, u"INVALID_ARGUMENT"_s, message);
}

Response Replies::permissionDenied()
{
    return firestoreError(403, u"PERMISSION_DENIED"_s, u"Missing or insufficient permissions."_s);
}

Response Replies::notFound(const QString &message)
{
    return firestoreError(404, u"NOT_FOUND"_s, message);
}

Response Replies::methodNotAllowed(const QByteArray &method)
{
    // The method name is read as Latin-1 bytes.
    return firestoreError(405, u"METHOD_NOT_ALLOWED"_s,
                          u"Method %1 is not allowed on this resource."_s.arg(QString::fromLatin1(method)));
}

} // namespace velnor::localcloud::detail
