/*
 * Signs users up and in by email and password against the accounts service and keeps the session
 * in memory. It stores user id, email and refresh token in the credential store, so restore() can
 * bring the sign-in back on a later run. setSession is where the session is replaced: it bumps a
 * generation counter and signals only when the visible user changes. idToken() hands out the ID
 * token and calls refresh() when the token is missing or within five minutes of expiry.
 * Overlapping refreshes share one request, and an answer is dropped when the generation moved
 * while it was in flight.
 */
#include "velnor/cloud/auth.h"

#include "velnor/cloud/error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include <QCoro/QCoroSignal>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velnor::cloud {

namespace {

// Refresh this long before the service would refuse the token.
constexpr auto kRefreshMargin = 5min;

QDateTime expiry(const QDateTime &now, const QJsonValue &expiresIn)
{
    // The service may send the lifetime as a string of seconds or as a number; a missing, zero or
    // unparsable value gives an hour, e.g. "abc" -> 0 -> now + 3600 s.
    const qint64 seconds = expiresIn.isString() ? expiresIn.toString().toLongLong() : expiresIn.toInteger();
    return now.addSecs(seconds > 0 ? seconds : 3600);
}

QByteArray credentialsBody(const QString &email, const QString &password)
{
    const QJsonObject body{{u"email"_s, email}, {u"password"_s, password}, {u"returnSecureToken"_s, true}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QByteArray lookupBody(const QString &idToken)
{
    return QJsonDocument(QJsonObject{{u"idToken"_s, idToken}}).toJson(QJsonDocument::Compact);
}

QByteArray sessionRecord(const User &user, const QString &refreshToken)
{
    const QJsonObject record{
        {u"uid"_s, user.uid}, {u"email"_s, user.email}, {u"refreshToken"_s, refreshToken}};
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

} // namespace

Auth::Auth(Endpoints endpoints, std::shared_ptr<Transport> transport, QString storeService, QString storeKey,
           QObject *parent)
    : QObject(parent), m_endpoints(std::move(endpoints)), m_transport(std::move(transport)),
      m_store(std::move(storeService)), m_storeKey(std::move(storeKey))
{}

Auth::~Auth() = default;

std::optional<User> Auth::currentUser() const
{
    return m_session ? std::optional<User>(m_session->user) : std::nullopt;
}

void Auth::setSession(std::optional<Session> session)
{
    const std::optional<User> before = currentUser();
    m_session = std::move(session);
    // Every replacement counts, even one by an equal session, so a refresh started earlier can
    // tell that its answer is stale.
    ++m_generation;
    // Users are compared, not sessions, so signing in again as the same user or refreshing tokens
    // emits nothing.
    if (before != currentUser())
        Q_EMIT authStateChanged();
}

QCoro::Task<QJsonObject> Auth::post(QUrl url, QByteArray body, QByteArray contentType)
{
    HttpRequest request;
    request.method = "POST";
    request.url = std::move(url);
    request.headers.append({QByteArrayLiteral("Content-Type"), contentType});
    request.body = std::move(body);
    const HttpResponse response = co_await m_transport->send(std::move(request));
    // No HTTP answer at all (refused, time-out) becomes "network-request-failed", which refresh()
    // treats as transient and so keeps the session.
    if (!response.answered())
        throw Error::networkFailure(Error::Service::Auth, response.transportError);
    if (response.status < 200 || response.status > 299)
        throw Error::fromAuthReply(response.body);
    const QJsonDocument json = QJsonDocument::fromJson(response.body);
    // A 2xx reply whose body is not a JSON object counts as an internal error rather than an empty
    // success.
    if (!json.isObject())
        throw Error(Error::Service::Auth, u"internal-error"_s,
                    Error::defaultAuthMessage(u"internal-error"_s));
    co_return json.object();
}

QCoro::Task<User> Auth::signInWith(QString method, QString email, QString password)
{
    const QJsonObject reply =
        co_await post(m_endpoints.accountsUrl(method), credentialsBody(email, password), "application/json");
    Session session;
    session.user = {reply[u"localId"_s].toString(), reply[u"email"_s].toString()};
    session.idToken = reply[u"idToken"_s].toString();
    session.refreshToken = reply[u"refreshToken"_s].toString();
    session.expiresAt = expiry(now(), reply[u"expiresIn"_s]);
    // Checked before the session is replaced, so a malformed reply leaves the previous session in
    // place.
    if (session.idToken.isEmpty() || session.refreshToken.isEmpty())
        throw Error(Error::Service::Auth, u"internal-error"_s,
                    Error::defaultAuthMessage(u"internal-error"_s));
    // The session is set before it is persisted, so the user is signed in for this run even when
    // the store fails; a failed write is not thrown.
    setSession(session);
    co_await persist();
    co_return session.user;
}

QCoro::Task<User> Auth::signUp(QString email, QString password)
{
    return signInWith(u"signUp"_s, std::move(email), std::move(password));
}

QCoro::Task<User> Auth::signIn(QString email, QString password)
{
    return signInWith(u"signInWithPassword"_s, std::move(email), std::move(password));
}

QCoro::Task<> Auth::signOut()
{
    setSession(std::nullopt);
    // The in-memory session goes first, so the sign-out takes effect before the stored record is
    // removed.
    co_await m_store.remove(m_storeKey);
}

QCoro::Task<> Auth::persist()
{
    if (!m_session)
        co_return;
    // The refresh token is the account's long-lived secret: it goes to the credential store only.
    co_await m_store.write(m_storeKey, sessionRecord(m_session->user, m_session->refreshToken));
}

QCoro::Task<> Auth::restore()
{
    m_restoring = true;
    // Lets the coroutine see whether this Auth was destroyed while the store was being read,
    // before any member is touched.
    QPointer<Auth> self(this);
    const std::optional<QByteArray> stored = co_await m_store.read(m_storeKey);
    if (!self)
        co_return; // gone while the store answered
    m_restoring = false;
    // A sign-in that finished while the store was being read takes precedence over the stored
    // record.
    if (stored && !m_session) {
        // A record that is not JSON gives an empty object, hence an empty uid and token, and is
        // dropped by the check below.
        const QJsonObject record = QJsonDocument::fromJson(*stored).object();
        Session session;
        session.user = {record[u"uid"_s].toString(), record[u"email"_s].toString()};
        session.refreshToken = record[u"refreshToken"_s].toString();
        // No ID token yet: the first request that needs one refreshes it.
        if (!session.user.uid.isEmpty() && !session.refreshToken.isEmpty())
            setSession(session);
    }
    // Emitted whether or not a session was restored, including when nothing was stored.
    Q_EMIT restoreFinished();
}

QCoro::Task<> Auth::refresh()
{
    // A caller arriving during a refresh waits for the running one and returns without its
    // outcome: it does not see that refresh's failure and reads whatever session is left.
    if (m_refreshing) {
        co_await qCoro(this, &Auth::refreshFinished);
        co_return;
    }
    m_refreshing = true;
    // Needs a current session, since the refresh token is read from it unchecked; idToken() calls
    // this only with one.
    const quint64 generation = m_generation;
    const QByteArray form =
        "grant_type=refresh_token&refresh_token=" + QUrl::toPercentEncoding(m_session->refreshToken);
    std::optional<Error> failure;
    QJsonObject reply;
    // The failure is caught here, not left to propagate, so the flag is reset and waiters are
    // woken before it is rethrown below.
    try {
        reply = co_await post(m_endpoints.tokenUrl(), form, "application/x-www-form-urlencoded");
    } catch (const Error &error) {
        failure = error;
    }
    m_refreshing = false;
    if (generation != m_generation || !m_session) {
        // Signed out or in again meanwhile: this answer belongs to a session that is gone.
    } else if (!failure) {
        m_session->idToken = reply[u"id_token"_s].toString();
        m_session->expiresAt = expiry(now(), reply[u"expires_in"_s]);
        const QString rotated = reply[u"refresh_token"_s].toString();
        // The service may rotate the refresh token; only a new, non-empty one is written back to
        // the store.
        if (!rotated.isEmpty() && rotated != m_session->refreshToken) {
            m_session->refreshToken = rotated;
            co_await persist();
        }
    } else if (failure->code() != u"network-request-failed"_s && failure->code() != u"too-many-requests"_s &&
               failure->code() != u"internal-error"_s) {
        // The service refused the session itself (revoked, expired, account gone): sign out.
        setSession(std::nullopt);
        co_await m_store.remove(m_storeKey);
    }
    // Waiters are woken before the failure reaches this caller.
    Q_EMIT refreshFinished();
    if (failure)
        throw *failure;
}

QCoro::Task<QString> Auth::idToken(bool forceRefresh)
{
    if (!m_session)
        co_return QString();
    // A token with four minutes left already counts as stale under the five-minute margin. A
    // restored session has no ID token and no expiry, so its first call always refreshes.
    const bool stale = m_session->idToken.isEmpty() || !m_session->expiresAt.isValid() ||
                       now().addSecs(std::chrono::seconds(kRefreshMargin).count()) >= m_session->expiresAt;
    if (forceRefresh || stale)
        co_await refresh();
    // A refresh that signed out leaves no session, and the caller then gets an empty token.
    co_return m_session ? m_session->idToken : QString();
}

QCoro::Task<User> Auth::reload()
{
    const QString token = co_await idToken();
    // An empty token means no one is signed in.
    if (token.isEmpty())
        throw Error(Error::Service::Auth, u"no-current-user"_s,
                    Error::defaultAuthMessage(u"no-current-user"_s));
    const QJsonObject reply =
        co_await post(m_endpoints.accountsUrl(u"lookup"_s), lookupBody(token), "application/json");
    // A reply without a users array yields an empty object, reported as user-not-found.
    const QJsonObject record = reply[u"users"_s].toArray().at(0).toObject();
    if (record.isEmpty())
        throw Error(Error::Service::Auth, u"user-not-found"_s,
                    Error::defaultAuthMessage(u"user-not-found"_s));
    // Only the signed-in user's own record updates the session. Email is the only field taken
    // over, and it is persisted only when it changed.
    if (m_session && m_session->user.uid == record[u"localId"_s].toString()) {
        User updated = m_session->user;
        updated.email = record[u"email"_s].toString();
        if (updated != m_session->user) {
            m_session->user = updated;
            co_await persist();
        }
    }
    User user;
    user.uid = record[u"localId"_s].toString();
    user.email = record[u"email"_s].toString();
    co_return user;
}

} // namespace velnor::cloud
