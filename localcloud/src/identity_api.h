#pragma once

#include <velnor/localcloud/service.h>

#include <QJsonObject>

namespace velnor::localcloud::detail {

class Accounts;
class TokenSigner;
struct Session;

// Identity Toolkit v1 (accounts:signUp, accounts:signInWithPassword, accounts:lookup) and the
// Secure Token refresh, with the real services' request and reply shapes.
class IdentityApi final
{
public:
    IdentityApi(Accounts &accounts, TokenSigner &signer, const QString &projectId);

    static bool handles(const QByteArray &path);
    static bool hashesPassword(const QByteArray &path);
    Response handle(const Request &request);

private:
    Response signUp(const QJsonObject &body);
    Response signIn(const QJsonObject &body);
    Response lookup(const QJsonObject &body);
    Response refresh(const Request &request);
    QJsonObject sessionReply(const Session &session);

    Accounts &m_accounts;
    TokenSigner &m_signer;
    QString m_projectId;
};

} // namespace velnor::localcloud::detail
