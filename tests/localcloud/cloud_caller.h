/*
 * Gives tests a direct way to call a localcloud Service the way the REST client does. It builds a
 * Request, hands it to Service::handle without any network, and parses the reply body as JSON into
 * a CloudReply. The auth, tokenFor and patch helpers build on call for the identity and documents
 * endpoints.
 */
#pragma once

#include <velnor/localcloud/service.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

// Calls an embedded service the way the REST client does and decodes the reply.
struct CloudReply
{
    // Status is 0 only for a reply that was never filled in; call always copies the service's
    // status here.
    int status = 0;
    // A body that is not valid JSON gives a null document, so object() and the error getters then
    // return empty values.
    QJsonDocument json;

    QJsonObject object() const { return json.object(); }
    QString errorMessage() const
    {
        // Returns an empty string when the body has no "error" object or that object has no
        // "message".
        return json.object()
            .value(QLatin1String("error"))
            .toObject()
            .value(QLatin1String("message"))
            .toString();
    }
    QString errorStatus() const
    {
        return json.object()
            .value(QLatin1String("error"))
            .toObject()
            .value(QLatin1String("status"))
            .toString();
    }
};

class CloudCaller
{
public:
    explicit CloudCaller(velnor::localcloud::Service &service) : m_service(service) {}

    static QByteArray documents()
    {
        return QByteArrayLiteral("/v1/projects/demo-velnor/databases/(default)/documents");
    }

    // The Authorization header is added only for a non-empty token, so a call without a token
    // reaches the service unauthenticated. The query is passed through exactly as given.
    CloudReply call(const QByteArray &method, const QByteArray &path, const QByteArray &body = {},
                    const QString &idToken = {}, const QByteArray &query = {})
    {
        velnor::localcloud::Request request;
        request.method = method;
        request.path = path;
        request.query = query;
        request.body = body;
        if (!idToken.isEmpty())
            request.headers.append({QByteArrayLiteral("Authorization"), "Bearer " + idToken.toLatin1()});
        const auto response = m_service.handle(request);
        return {response.status, QJsonDocument::fromJson(response.body)};
    }

    CloudReply auth(const QByteArray &method, const QJsonObject &body)
    {
        // Posts a compact JSON body to accounts:<method> with the query "key=test"; for example,
        // "signUp" goes to .../v1/accounts:signUp.
        return call("POST", "/identitytoolkit.googleapis.com/v1/accounts:" + method,
                    QJsonDocument(body).toJson(QJsonDocument::Compact), {}, "key=test");
    }

    // Signs up (or in, when the account exists) and returns the ID token.
    QString tokenFor(const QString &email, const QString &password = QStringLiteral("secret-1"))
    {
        const QJsonObject body{{QStringLiteral("email"), email},
                               {QStringLiteral("password"), password},
                               {QStringLiteral("returnSecureToken"), true}};
        // A second call for an address that already exists fails sign-up, so it falls back to
        // signing in. When both fail, the result is an empty string.
        CloudReply reply = auth("signUp", body);
        if (reply.status != 200)
            reply = auth("signInWithPassword", body);
        return reply.object().value(QLatin1String("idToken")).toString();
    }

    CloudReply patch(const QByteArray &relative, const QJsonObject &fields, const QString &token)
    {
        // The fields are wrapped as {"fields": ...}, and the path is appended under documents();
        // for example, "users/a@b" becomes .../documents/users/a@b.
        return call(
            "PATCH", documents() + '/' + relative,
            QJsonDocument(QJsonObject{{QStringLiteral("fields"), fields}}).toJson(QJsonDocument::Compact),
            token);
    }

private:
    velnor::localcloud::Service &m_service;
};
