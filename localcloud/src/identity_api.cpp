/*
 * Serves the identity endpoints for sign-up, password sign-in, account lookup and token refresh.
 * handle picks the endpoint from the path, insists on POST and, except for refresh, on a strict
 * JSON object body. Each endpoint checks its fields, leaves accounts and refresh tokens to
 * Accounts, and asks TokenSigner to sign or check ID tokens. Error codes from Accounts are mapped
 * by authFailure to 500 or 400.
 */
#include "identity_api.h"

#include "accounts.h"
#include "email_address.h"
#include "replies.h"
#include "strict_json.h"
#include "token_signer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace velnor::localcloud::detail {

namespace {

constexpr char accountsPrefix[] = "/identitytoolkit.googleapis.com/v1/accounts:";
constexpr char tokenPath[] = "/securetoken.googleapis.com/v1/token";
// The reply text for passwords shorter than six code points.
const QString weakPassword = u"WEAK_PASSWORD : Password should be at least 6 characters"_s;

QString expiresIn()
{
    // The token lifetime as a decimal string, the form expiresIn and expires_in take in replies.
    return QString::number(TokenSigner::lifetimeSeconds);
}

// The service's own failures are 500s; everything else is the caller's.
Response authFailure(const QString &error)
{
    return Replies::authError(error, error.startsWith(u"INTERNAL_ERROR") ? 500 : 400);
}

} // namespace

IdentityApi::IdentityApi(Accounts &accounts, TokenSigner &signer, const QString &projectId)
    : m_accounts(accounts), m_signer(signer), m_projectId(projectId)
{}

bool IdentityApi::handles(const QByteArray &path)
{
    return path.startsWith(accountsPrefix) || path == tokenPath;
}

// True for the two endpoints whose bodies carry a password.
bool IdentityApi::hashesPassword(const QByteArray &path)
{
    return path == QByteArray(accountsPrefix) + "signUp" ||
           path == QByteArray(accountsPrefix) + "signInWithPassword";
}

Response IdentityApi::handle(const Request &request)
{
    // Takes the text after the accounts prefix; sizeof counts the terminating zero, hence the -1.
    // The slice means nothing for the token path, which is matched by full path instead.
    const QByteArray method = request.path.mid(qsizetype(sizeof accountsPrefix) - 1);
    const bool known = request.path == tokenPath || method == "signUp" || method == "signInWithPassword" ||
                       method == "lookup";
    // Unknown endpoints get 404 before the verb is checked; known ones refuse anything but POST
    // with 405.
    if (!known)
        return Replies::firestoreError(404, u"NOT_FOUND"_s, u"Not found."_s);
    if (request.method != "POST")
        return Replies::methodNotAllowed(request.method);
    // Refresh reads its own body, which may be a form, so it returns before the JSON parse.
    if (request.path == tokenPath)
        return refresh(request);
    QString why;
    const auto doc = StrictJson::parse(request.body, &why);
    if (!doc || !doc->isObject())
        return Replies::authError(u"INVALID_JSON_PAYLOAD"_s);
    if (method == "signUp")
        return signUp(doc->object());
    if (method == "signInWithPassword")
        return signIn(doc->object());
    return lookup(doc->object());
}

// The ID token is signed with the account's last sign-in time in seconds, e.g. lastLoginMs
// 1700000000999 gives 1700000000.
QJsonObject IdentityApi::sessionReply(const Session &session)
{
    const Account &account = session.account;
    return QJsonObject{{u"localId"_s, account.localId},
                       {u"email"_s, account.email},
                       {u"idToken"_s, QString::fromLatin1(m_signer.sign(account.localId, account.email,
                                                                        account.lastLoginMs / 1000))},
                       {u"refreshToken"_s, QString::fromLatin1(session.refreshToken)},
                       {u"expiresIn"_s, expiresIn()}};
}

Response IdentityApi::signUp(const QJsonObject &body)
{
    // The address is trimmed once and validated in that form; only the stored form is lower-cased.
    const QString typed = body.value(u"email").toString().trimmed();
    const QString email = EmailAddress::normalized(typed);
    const QString password = body.value(u"password").toString();
    if (email.isEmpty())
        return Replies::authError(u"MISSING_EMAIL"_s);
    if (!EmailAddress::isValid(typed)) // as typed: lower-casing may turn a look-alike into ASCII
        return Replies::authError(u"INVALID_EMAIL"_s);
    if (password.isEmpty())
        return Replies::authError(u"MISSING_PASSWORD"_s);
    // Length is counted in code points: three emoji take six UTF-16 units but are three code
    // points, so they are too short.
    if (password.toUcs4().size() < 6)
        return Replies::authError(weakPassword);
    QString error;
    const auto session = m_accounts.signUp(email, password, &error);
    if (!session)
        return authFailure(error);
    QJsonObject reply = sessionReply(*session);
    reply.insert(u"kind"_s, u"identitytoolkit#SignupNewUserResponse"_s);
    return Replies::json(reply);
}

Response IdentityApi::signIn(const QJsonObject &body)
{
    const QString typed = body.value(u"email").toString().trimmed();
    const QString email = EmailAddress::normalized(typed);
    const QString password = body.value(u"password").toString();
    // Sign-in folds a missing and a malformed address into INVALID_EMAIL and does not check
    // password strength.
    if (email.isEmpty() || !EmailAddress::isValid(typed))
        return Replies::authError(u"INVALID_EMAIL"_s);
    if (password.isEmpty())
        return Replies::authError(u"MISSING_PASSWORD"_s);
    QString error;
    const auto session = m_accounts.signIn(email, password, &error);
    if (!session)
        return authFailure(error);
    QJsonObject reply = sessionReply(*session);
    reply.insert(u"kind"_s, u"identitytoolkit#VerifyPasswordResponse"_s);
    reply.insert(u"displayName"_s, QString());
    reply.insert(u"registered"_s, true);
    return Replies::json(reply);
}

Response IdentityApi::lookup(const QJsonObject &body)
{
    TokenSigner::Claims claims;
    // An expired token gets its own reply; any other failed check, or a token for which no account
    // is found, gives INVALID_ID_TOKEN.
    const auto check = m_signer.check(body.value(u"idToken").toString().toLatin1(), &claims);
    if (check == TokenSigner::Check::Expired)
        return Replies::authError(u"TOKEN_EXPIRED"_s);
    const auto account = check == TokenSigner::Check::Valid ? m_accounts.find(claims.localId) : std::nullopt;
    if (!account)
        return Replies::authError(u"INVALID_ID_TOKEN"_s);
    const QJsonObject provider{{u"providerId"_s, u"password"_s},
                               {u"federatedId"_s, account->email},
                               {u"email"_s, account->email},
                               {u"rawId"_s, account->email}};
    // passwordUpdatedAt is a number of milliseconds; validSince is in seconds and the other times
    // are in milliseconds, all as strings.
    const QJsonObject user{{u"localId"_s, account->localId},
                           {u"email"_s, account->email},
                           {u"emailVerified"_s, false},
                           {u"providerUserInfo"_s, QJsonArray{provider}},
                           {u"passwordUpdatedAt"_s, double(account->passwordUpdatedMs)},
                           {u"validSince"_s, QString::number(account->createdMs / 1000)},
                           {u"lastLoginAt"_s, QString::number(account->lastLoginMs)},
                           {u"createdAt"_s, QString::number(account->createdMs)}};
    return Replies::json(QJsonObject{{u"kind"_s, u"identitytoolkit#GetAccountInfoResponse"_s},
                                     {u"users"_s, QJsonArray{user}}});
}

Response IdentityApi::refresh(const Request &request)
{
    // The token endpoint takes a form body; JSON is accepted too, as the real one does.
    QString grantType, refreshToken;
    QString why;
    // A body starting with '{' is parsed as JSON, and a parse failure sets why and is refused; any
    // other body is read as a form.
    const auto json =
        request.body.trimmed().startsWith('{') ? StrictJson::parse(request.body, &why) : std::nullopt;
    if (json && json->isObject()) {
        grantType = json->object().value(u"grant_type").toString();
        refreshToken = json->object().value(u"refresh_token").toString();
    } else if (!why.isEmpty()) {
        return Replies::authError(u"INVALID_JSON_PAYLOAD"_s);
    } else {
        // Form encoding writes spaces as '+', which QUrlQuery does not decode, so they are turned
        // back before percent-decoding; an escaped %2B still becomes '+'.
        const QUrlQuery form(QString::fromUtf8(request.body).replace(u'+', u' '));
        grantType = form.queryItemValue(u"grant_type"_s, QUrl::FullyDecoded);
        refreshToken = form.queryItemValue(u"refresh_token"_s, QUrl::FullyDecoded);
    }
    // Checks go in order: missing grant type, wrong grant type, missing token, then the token
    // itself.
    if (grantType.isEmpty())
        return Replies::authError(u"MISSING_GRANT_TYPE"_s);
    if (grantType != u"refresh_token")
        return Replies::authError(u"INVALID_GRANT_TYPE"_s);
    if (refreshToken.isEmpty())
        return Replies::authError(u"MISSING_REFRESH_TOKEN"_s);
    const auto account = m_accounts.redeemRefreshToken(refreshToken.toLatin1());
    if (!account)
        return Replies::authError(u"INVALID_REFRESH_TOKEN"_s);
    // The new ID token is returned as both access_token and id_token, and the refresh token is
    // echoed back as received.
    const QString idToken =
        QString::fromLatin1(m_signer.sign(account->localId, account->email, account->lastLoginMs / 1000));
    return Replies::json(QJsonObject{{u"access_token"_s, idToken},
                                     {u"expires_in"_s, expiresIn()},
                                     {u"token_type"_s, u"Bearer"_s},
                                     {u"refresh_token"_s, refreshToken},
                                     {u"id_token"_s, idToken},
                                     {u"user_id"_s, account->localId},
                                     {u"project_id"_s, m_projectId}});
}

} // namespace velnor::localcloud::detail
