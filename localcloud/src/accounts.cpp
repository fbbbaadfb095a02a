/*
 * Keeps e-mail/password accounts and their refresh tokens in the store's accounts and
 * refresh_tokens tables. Password hashing runs before the database mutex is taken, and each write
 * then runs under that mutex in one transaction. Failed sign-ins are counted per address in memory
 * under a separate mutex: five within ten minutes lock the address for ten minutes. Refresh tokens
 * are stored only as hashes, at most ten per account.
 */
#include "accounts.h"

#include "clock.h"
#include "database.h"

#include <QMutexLocker>

#include <sodium.h>

using namespace Qt::StringLiterals;

namespace velnor::localcloud::detail {

namespace {

// Draws each character uniformly from the 62 letters and digits. sizeof alphabet - 1 leaves out
// the terminating NUL, and randombytes_uniform avoids modulo bias.
QString randomIdentifier(int length)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString id;
    id.reserve(length);
    for (int i = 0; i < length; ++i)
        id += QLatin1Char(alphabet[randombytes_uniform(sizeof alphabet - 1)]);
    return id;
}

// An unkeyed BLAKE2b hash of crypto_generichash_BYTES (32) bytes; the same token always gives the
// same key, which is how redeemRefreshToken finds its row.
QByteArray tokenHash(const QByteArray &token)
{
    QByteArray hash(crypto_generichash_BYTES, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char *>(hash.data()), size_t(hash.size()),
                       reinterpret_cast<const unsigned char *>(token.constData()), quint64(token.size()),
                       nullptr, 0);
    return hash;
}

// Integer division truncates to whole milliseconds, the unit of every *_ms column.
qint64 nowMs()
{
    return Clock::nowNanos() / 1'000'000;
}

} // namespace

Accounts::Accounts(Database &db) : m_db(db)
{}

// Columns are read by position, so the SELECT must list local_id, email, created_ms,
// password_updated_ms, last_login_ms, password_hash in that order. The hash in column 5 is copied
// out only when passwordHash is given; no row gives nullopt.
std::optional<Account> Accounts::findBy(const char *sql, const QByteArray &key, QByteArray *passwordHash)
{
    QMutexLocker lock(&m_db.lock());
    Statement st(m_db, sql);
    st.bind(1, key);
    if (!st.step())
        return std::nullopt;
    if (passwordHash)
        *passwordHash = st.text(5);
    return Account{QString::fromUtf8(st.text(0)), QString::fromUtf8(st.text(1)), st.integer(2), st.integer(3),
                   st.integer(4)};
}

std::optional<Account> Accounts::find(const QString &localId)
{
    return findBy("SELECT local_id, email, created_ms, password_updated_ms, last_login_ms, password_hash"
                  " FROM accounts WHERE local_id = ?",
                  localId.toUtf8());
}

// Makes the account without a session, so no refresh token is written.
std::optional<Account> Accounts::create(const QString &email, const QString &password, QString *error)
{
    const auto made = createAccount(email, password, false, error);
    return made ? std::optional(made->account) : std::nullopt;
}

std::optional<Session> Accounts::signUp(const QString &email, const QString &password, QString *error)
{
    return createAccount(email, password, true, error);
}

QString Accounts::storeError() const
{
    return u"INTERNAL_ERROR : Nothing was stored: %1."_s.arg(m_db.failureReason());
}

// The EMAIL_EXISTS check and the insert run together under the database mutex and one transaction.
std::optional<Session> Accounts::createAccount(const QString &email, const QString &password,
                                               bool startSession, QString *error)
{
    const QByteArray utf8 = password.toUtf8();
    // crypto_pwhash_str writes a NUL-terminated string that carries algorithm, cost and salt. That
    // is why QByteArray(hash) below stores the whole hash, and why verification needs nothing
    // else.
    char hash[crypto_pwhash_STRBYTES];
    // Hashing is slow on purpose; it runs before the store is locked.
    if (crypto_pwhash_str(hash, utf8.constData(), quint64(utf8.size()), hashPasses, hashMemoryBytes) != 0) {
        *error = u"INTERNAL_ERROR"_s;
        return std::nullopt;
    }
    const qint64 now = nowMs();
    // The local id is 28 random characters, and the one timestamp serves as creation,
    // password-change and last sign-in time.
    Session session{{randomIdentifier(28), email, now, now, now}, {}};
    QMutexLocker lock(&m_db.lock());
    Transaction tx(m_db);
    {
        Statement exists(m_db, "SELECT 1 FROM accounts WHERE email = ?");
        exists.bind(1, email);
        if (exists.step()) {
            *error = u"EMAIL_EXISTS"_s;
            return std::nullopt;
        }
    }
    Statement st(m_db, "INSERT INTO accounts(local_id, email, password_hash, created_ms, password_updated_ms,"
                       " last_login_ms) VALUES(?, ?, ?, ?, ?, ?)");
    st.bind(1, session.account.localId)
        .bind(2, email)
        .bind(3, QByteArray(hash))
        .bind(4, now)
        .bind(5, now)
        .bind(6, now);
    st.step();
    // The token row joins the same transaction, after the account row it refers to. An empty token
    // counts as a store failure below and returns storeError without a commit.
    if (!st.failed() && startSession)
        session.refreshToken = insertRefreshToken(session.account.localId);
    if (st.failed() || (startSession && session.refreshToken.isEmpty()) || !tx.commit()) {
        *error = storeError();
        return std::nullopt;
    }
    return session;
}

std::optional<Session> Accounts::signIn(const QString &email, const QString &password, QString *error)
{
    // A locked address is refused before any lookup or hash check, so it costs no hashing time.
    if (isLockedOut(email)) {
        *error = u"TOO_MANY_ATTEMPTS_TRY_LATER"_s;
        return std::nullopt;
    }
    QByteArray hash;
    auto account =
        findBy("SELECT local_id, email, created_ms, password_updated_ms, last_login_ms, password_hash"
               " FROM accounts WHERE email = ?",
               email.toUtf8(), &hash);
    // An unknown address counts as a failure like a wrong password, so addresses without accounts
    // can be locked too.
    if (!account) {
        recordFailure(email);
        *error = u"EMAIL_NOT_FOUND"_s;
        return std::nullopt;
    }
    const QByteArray utf8 = password.toUtf8();
    // Verification reads cost and salt from the stored string, so hashes made with other settings
    // still verify.
    if (crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) != 0) {
        recordFailure(email);
        *error = u"INVALID_PASSWORD"_s;
        return std::nullopt;
    }
    {
        // A success wipes the address's earlier failures, so they do not count toward a later
        // lockout.
        QMutexLocker lock(&m_failuresLock);
        m_failures.remove(email);
    }
    Session session{*account, {}};
    session.account.lastLoginMs = nowMs();
    // The account was read before this lock; the new last sign-in time and the token go in under
    // one fresh transaction.
    QMutexLocker lock(&m_db.lock());
    Transaction tx(m_db);
    Statement st(m_db, "UPDATE accounts SET last_login_ms = ? WHERE local_id = ?");
    st.bind(1, session.account.lastLoginMs).bind(2, session.account.localId);
    st.step();
    if (!st.failed())
        session.refreshToken = insertRefreshToken(session.account.localId);
    if (st.failed() || session.refreshToken.isEmpty() || !tx.commit()) {
        *error = storeError();
        return std::nullopt;
    }
    return session;
}

// An expired entry is removed by the call that finds it expired. Locked until 1600, the address is
// still refused at 1599 and freed at 1600.
bool Accounts::isLockedOut(const QString &email)
{
    QMutexLocker lock(&m_failuresLock);
    const auto it = m_lockedUntil.constFind(email);
    if (it == m_lockedUntil.constEnd())
        return false;
    if (Clock::nowSeconds() < *it)
        return true;
    m_lockedUntil.remove(email);
    return false;
}

// Failures at 0, 100, 200 and 300 plus one at 550 make five within 600 s, which locks the address
// until 1150. A failure at 50 would be dropped at 700, since 650 >= 600.
void Accounts::recordFailure(const QString &email)
{
    QMutexLocker lock(&m_failuresLock);
    const qint64 now = Clock::nowSeconds();
    pruneFailures(now);
    QList<qint64> &times = m_failures[email];
    times.removeIf([now](qint64 t) { return now - t >= failureWindowSeconds; });
    times.append(now);
    // The history is dropped with the lockout, so counting starts from zero once the lockout ends.
    if (times.size() >= maxFailures) {
        m_lockedUntil.insert(email, now + lockoutSeconds);
        m_failures.remove(email);
    }
}

void Accounts::pruneFailures(qint64 now)
{
    // A sweep whenever the table has doubled since the last one: amortised constant time, and
    // the table never holds more than twice the addresses that failed within the window.
    if (m_failures.size() + m_lockedUntil.size() < m_pruneAt)
        return;
    for (auto it = m_failures.begin(); it != m_failures.end();) {
        it->removeIf([now](qint64 t) { return now - t >= failureWindowSeconds; });
        it = it->isEmpty() ? m_failures.erase(it) : std::next(it);
    }
    m_lockedUntil.removeIf([now](const auto &entry) { return entry.value() <= now; });
    // A sweep leaving 700 entries sets the next sweep at 1400; one leaving 100 keeps the floor of
    // 1024.
    m_pruneAt = std::max<qsizetype>(minPruneSize, 2 * (m_failures.size() + m_lockedUntil.size()));
}

// Thirty-two random bytes become 43 characters of unpadded base64url; only their hash is stored.
QByteArray Accounts::insertRefreshToken(const QString &localId)
{
    QByteArray raw(32, Qt::Uninitialized);
    randombytes_buf(raw.data(), size_t(raw.size()));
    const QByteArray token = raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    Statement st(m_db, "INSERT INTO refresh_tokens(token_hash, local_id, created_ms) VALUES(?, ?, ?)");
    st.bindBlob(1, tokenHash(token)).bind(2, localId).bind(3, nowMs());
    st.step();
    // One per signed-in device is plenty; the oldest sessions end.
    Statement prune(m_db, "DELETE FROM refresh_tokens WHERE local_id = ?1 AND rowid NOT IN"
                          " (SELECT rowid FROM refresh_tokens WHERE local_id = ?1"
                          " ORDER BY created_ms DESC, rowid DESC LIMIT ?2)");
    // ?1 binds the local id for both uses. The newest maxRefreshTokens rows survive by created_ms,
    // with rowid deciding among tokens from the same millisecond, so an eleventh token deletes the
    // oldest.
    prune.bind(1, localId).bind(2, qint64(maxRefreshTokens));
    prune.step();
    // A failure of either statement gives an empty token, which callers treat as a store failure.
    if (st.failed() || prune.failed())
        return {};
    return token;
}

// The lock is released before find, which takes it again itself. Redeeming leaves the token's row
// in place, and an unknown token or a vanished account gives nullopt.
std::optional<Account> Accounts::redeemRefreshToken(const QByteArray &token)
{
    QString localId;
    {
        QMutexLocker lock(&m_db.lock());
        Statement st(m_db, "SELECT local_id FROM refresh_tokens WHERE token_hash = ?");
        st.bindBlob(1, tokenHash(token));
        if (!st.step())
            return std::nullopt;
        localId = QString::fromUtf8(st.text(0));
    }
    return find(localId);
}

qsizetype Accounts::trackedFailures()
{
    QMutexLocker lock(&m_failuresLock);
    return m_failures.size() + m_lockedUntil.size();
}

// Reports empty only when no row came back and the query did not fail, so a store error reads as
// not empty.
bool Accounts::isEmpty()
{
    QMutexLocker lock(&m_db.lock());
    Statement st(m_db, "SELECT 1 FROM accounts LIMIT 1");
    return !st.step() && !st.failed();
}

} // namespace velnor::localcloud::detail
