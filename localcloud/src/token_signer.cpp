/*
 * Issues and checks HS256-signed, JWT-shaped ID tokens keyed by a 32-byte secret kept in the
 * database's meta table. The constructor loads or creates that secret, and sign builds a header
 * and claims, base64url-encodes both and appends their HMAC from mac. check answers from a
 * per-instance cache of already verified tokens and otherwise calls verify, which recomputes the
 * HMAC before reading any claim. Expiry is compared with the current clock on every call, so a
 * cached token can still come back Expired.
 */
#include "token_signer.h"

#include "clock.h"
#include "database.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

#include <sodium.h>

using namespace Qt::StringLiterals;

namespace velnor::localcloud::detail {

namespace {
// Unpadded base64url, the encoding of each of the three token parts.
constexpr auto b64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
constexpr char issuerPrefix[] = "https://securetoken.google.com/";
constexpr char audience[] = "velnor-local";
} // namespace

TokenSigner::TokenSigner(Database &db)
{
    // The database lock stays held and one transaction stays open across the whole read-or-create.
    QMutexLocker lock(&db.lock());
    Transaction tx(db);
    // If no transaction starts, the secret stays empty and isReady stays false, so verify refuses
    // every token.
    if (!tx.isActive())
        return;
    {
        Statement st(db, "SELECT value FROM meta WHERE key = 'token_secret'");
        if (st.step())
            m_secret = st.blob(0);
        else if (st.failed())
            return; // unreadable is not missing: a new secret would end every session
    }
    // A stored secret of any other length is replaced as if none existed.
    if (m_secret.size() == 32)
        return;
    // crypto_auth_hmacsha256_KEYBYTES is 32, matching the length isReady requires.
    QByteArray secret(crypto_auth_hmacsha256_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(secret.data(), size_t(secret.size()));
    Statement st(db, "INSERT OR REPLACE INTO meta(key, value) VALUES('token_secret', ?)");
    st.bindBlob(1, secret);
    st.step();
    // The new secret is kept only once committed, so no token is signed with a key that the store
    // does not hold.
    if (!st.failed() && tx.commit())
        m_secret = secret;
}

// HMAC-SHA256 of the signing input under the secret, giving 32 raw bytes.
QByteArray TokenSigner::mac(const QByteArray &signingInput) const
{
    QByteArray out(crypto_auth_hmacsha256_BYTES, Qt::Uninitialized);
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char *>(m_secret.constData()),
                                size_t(m_secret.size()));
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char *>(signingInput.constData()),
                                  quint64(signingInput.size()));
    crypto_auth_hmacsha256_final(&state, reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

// Issued-at is now and expiry lifetimeSeconds later, so a token signed at 1000 expires at 4600,
// and authTime passes through unchanged. The signing input is the encoded header and payload
// joined by a dot.
QByteArray TokenSigner::sign(const QString &localId, const QString &email, qint64 authTime) const
{
    const qint64 now = Clock::nowSeconds();
    const QJsonObject header{{u"alg"_s, u"HS256"_s}, {u"typ"_s, u"JWT"_s}};
    const QJsonObject firebase{{u"sign_in_provider"_s, u"password"_s}};
    const QJsonObject payload{{u"iss"_s, QString::fromLatin1(issuerPrefix) + QLatin1String(audience)},
                              {u"aud"_s, QLatin1String(audience)},
                              {u"auth_time"_s, authTime},
                              {u"user_id"_s, localId},
                              {u"sub"_s, localId},
                              {u"iat"_s, now},
                              {u"exp"_s, now + lifetimeSeconds},
                              {u"email"_s, email},
                              {u"email_verified"_s, false},
                              {u"firebase"_s, firebase}};
    const QByteArray input = QJsonDocument(header).toJson(QJsonDocument::Compact).toBase64(b64) + '.' +
                             QJsonDocument(payload).toJson(QJsonDocument::Compact).toBase64(b64);
    return input + '.' + mac(input).toBase64(b64);
}

// A cache hit skips the HMAC, and expiresAt 0 marks a miss because verify never accepts a zero
// exp. Expired tokens are cached too, since only Invalid returns early, and the cache is dropped
// wholesale at 4096 entries. Verification runs outside the lock, so two threads may both verify
// and insert the same token.
TokenSigner::Check TokenSigner::check(const QByteArray &token, Claims *claims) const
{
    Claims found;
    {
        QMutexLocker lock(&m_cacheLock);
        const auto it = m_verified.constFind(token);
        if (it != m_verified.constEnd())
            found = *it;
    }
    if (found.expiresAt == 0) {
        const Check result = verify(token, &found);
        if (result == Check::Invalid)
            return result;
        QMutexLocker lock(&m_cacheLock);
        if (m_verified.size() >= 4096)
            m_verified.clear();
        m_verified.insert(token, found);
    }
    if (claims)
        *claims = found;
    return Clock::nowSeconds() < found.expiresAt ? Check::Valid : Check::Expired;
}

TokenSigner::Check TokenSigner::verify(const QByteArray &token, Claims *claims) const
{
    if (!isReady())
        return Check::Invalid;
    const qsizetype firstDot = token.indexOf('.');
    const qsizetype lastDot = token.lastIndexOf('.');
    // Needs at least two dots and a non-empty first part. Everything before the last dot is
    // signed, and everything after it is the signature.
    if (firstDot <= 0 || lastDot <= firstDot)
        return Check::Invalid;
    const QByteArray input = token.left(lastDot);
    // Compared as text: a decoder ignores the last character's unused bits, so a changed token could
    // otherwise carry the same signature.
    const QByteArrayView signature = QByteArrayView(token).sliced(lastDot + 1);
    const QByteArray expected = mac(input).toBase64(b64);
    // Lengths are compared first because sodium_memcmp needs equal sizes; its running time does
    // not depend on where the bytes differ.
    if (signature.size() != expected.size() ||
        sodium_memcmp(signature.data(), expected.constData(), size_t(expected.size())) != 0)
        return Check::Invalid;
    const auto header = QByteArray::fromBase64Encoding(token.left(firstDot), b64);
    const auto payload = QByteArray::fromBase64Encoding(token.mid(firstDot + 1, lastDot - firstDot - 1), b64);
    // Only an HS256 header is accepted, and only after the signature has matched.
    if (!header || !payload ||
        QJsonDocument::fromJson(header.decoded).object().value(u"alg").toString() != u"HS256")
        return Check::Invalid;
    const QJsonObject body = QJsonDocument::fromJson(payload.decoded).object();
    const QString localId = body.value(u"user_id").toString();
    const qint64 exp = body.value(u"exp").toInteger();
    // toInteger yields 0 for a missing or non-integral exp, so such tokens are refused along with
    // those lacking user_id.
    if (localId.isEmpty() || exp == 0)
        return Check::Invalid;
    if (claims)
        *claims = {localId, body.value(u"email").toString(), exp};
    return Clock::nowSeconds() < exp ? Check::Valid : Check::Expired;
}

} // namespace velnor::localcloud::detail
