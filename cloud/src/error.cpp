/*
 * Turns failure replies from the accounts, token and document services into Error values with a
 * client-facing code and message. Auth replies carry "CODE : detail" in error.message; the code
 * goes through a rename table or is lowercased with dashes, and a missing detail falls back to a
 * default message for that code. Firestore replies use error.status, or a status derived from the
 * HTTP status, kebab-cased the same way. The what() text is built once, in the constructor, from
 * the same prefix, code and message as text().
 */
#include "velnor/cloud/error.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace velnor::cloud {

namespace {

QString kebab(QString code)
{
    // "PERMISSION_DENIED" -> "permission-denied".
    return code.toLower().replace(u'_', u'-');
}

QJsonObject errorObject(const QByteArray &body)
{
    // A body that is not JSON, or has no "error" object, gives an empty object, so callers read
    // empty fields.
    return QJsonDocument::fromJson(body).object().value(u"error"_s).toObject();
}

} // namespace

Error::Error(Service service, QString code, QString message)
    : m_service(service), m_code(std::move(code)), m_message(std::move(message)), m_what(text().toUtf8())
{}

QString Error::text() const
{
    const QString prefix = m_service == Service::Auth ? u"auth"_s : u"firestore"_s;
    return u"[%1/%2] %3"_s.arg(prefix, m_code, m_message);
}

QString Error::authCode(const QString &serviceCode)
{
    static const QHash<QString, QString> kRenamedCodes{
        {u"EMAIL_NOT_FOUND"_s, u"user-not-found"_s},
        {u"INVALID_PASSWORD"_s, u"wrong-password"_s},
        {u"EMAIL_EXISTS"_s, u"email-already-in-use"_s},
        {u"TOO_MANY_ATTEMPTS_TRY_LATER"_s, u"too-many-requests"_s},
        {u"INVALID_LOGIN_CREDENTIALS"_s, u"invalid-credential"_s},
    };
    // Codes outside the table are kebab-cased, e.g. "WEAK_PASSWORD" -> "weak-password".
    return kRenamedCodes.value(serviceCode, kebab(serviceCode));
}

QString Error::defaultAuthMessage(const QString &code)
{
    static const QHash<QString, QString> kDefaultMessages{
        {u"user-not-found"_s,
         u"There is no user record corresponding to this identifier. The user may have been deleted."_s},
        {u"wrong-password"_s, u"The password is invalid or the user does not have a password."_s},
        {u"email-already-in-use"_s, u"The email address is already in use by another account."_s},
        {u"too-many-requests"_s,
         u"We have blocked all requests from this device due to unusual activity. Try again later."_s},
        {u"invalid-credential"_s, u"The supplied auth credential is incorrect, malformed or has expired."_s},
        {u"weak-password"_s, u"The password must be 6 characters long or more."_s},
        {u"invalid-email"_s, u"The email address is badly formatted."_s},
        {u"missing-email"_s, u"An email address must be provided."_s},
        {u"missing-password"_s, u"A non-empty password must be provided."_s},
        {u"user-disabled"_s, u"The user account has been disabled by an administrator."_s},
        {u"operation-not-allowed"_s, u"The given sign-in provider is disabled for this project."_s},
        {u"token-expired"_s, u"The user's credential is no longer valid. The user must sign in again."_s},
        {u"invalid-refresh-token"_s,
         u"The user's credential is no longer valid. The user must sign in again."_s},
        {u"invalid-user-token"_s, u"This user's credential isn't valid for this project."_s},
        {u"invalid-api-key"_s, u"Your API key is invalid, please check you have copied it correctly."_s},
        {u"network-request-failed"_s,
         u"A network error (such as timeout, interrupted connection or unreachable host) has occurred."_s},
        {u"no-current-user"_s, u"No user is currently signed in."_s},
    };
    // Unknown codes, including "internal-error" itself, get the generic message.
    return kDefaultMessages.value(code, u"An internal error has occurred."_s);
}

Error Error::fromAuthReply(const QByteArray &body)
{
    const QString serviceMessage = errorObject(body).value(u"message"_s).toString();
    // An empty or unparsable body gives internal-error.
    if (serviceMessage.isEmpty())
        return Error(Service::Auth, u"internal-error"_s, defaultAuthMessage(u"internal-error"_s));
    // "WEAK_PASSWORD : Password should be at least 6 characters"
    const qsizetype colon = serviceMessage.indexOf(u" : "_s);
    // Example: "WEAK_PASSWORD : Password should be at least 6 characters" has its colon at 13, so
    // the code is "WEAK_PASSWORD" and the detail starts three characters on. A message without " :
    // " is taken whole as the code.
    const QString serviceCode = (colon < 0 ? serviceMessage : serviceMessage.left(colon)).trimmed();
    const QString detail = colon < 0 ? QString() : serviceMessage.mid(colon + 3).trimmed();
    const QString code = authCode(serviceCode);
    return Error(Service::Auth, code, detail.isEmpty() ? defaultAuthMessage(code) : detail);
}

Error Error::fromFirestoreReply(int httpStatus, const QByteArray &body)
{
    const QJsonObject error = errorObject(body);
    QString status = error.value(u"status"_s).toString();
    if (status.isEmpty()) {
        // No canonical status in the reply: derive it from the HTTP status.
        static const QHash<int, QString> kStatusByHttp{
            {400, u"INVALID_ARGUMENT"_s}, {401, u"UNAUTHENTICATED"_s},  {403, u"PERMISSION_DENIED"_s},
            {404, u"NOT_FOUND"_s},        {409, u"ALREADY_EXISTS"_s},   {429, u"RESOURCE_EXHAUSTED"_s},
            {503, u"UNAVAILABLE"_s},      {504, u"DEADLINE_EXCEEDED"_s}};
        // For example, an empty 500 reply gives UNKNOWN, hence the code "unknown".
        status = kStatusByHttp.value(httpStatus, u"UNKNOWN"_s);
    }
    QString message = error.value(u"message"_s).toString();
    // Without a message, the HTTP status at least tells the caller what came back.
    if (message.isEmpty())
        message = u"The service answered with HTTP status %1."_s.arg(httpStatus);
    return Error(Service::Firestore, kebab(status), message);
}

Error Error::networkFailure(Service service, const QString &detail)
{
    // Auth network failures drop the detail and use the fixed code refresh() treats as transient;
    // Firestore ones keep the detail in an "unavailable" message.
    if (service == Service::Auth) {
        const QString code = u"network-request-failed"_s;
        return Error(service, code, defaultAuthMessage(code));
    }
    return Error(service, u"unavailable"_s, u"The service is currently unavailable: %1"_s.arg(detail));
}

} // namespace velnor::cloud
