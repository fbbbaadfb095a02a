#pragma once

#include <velnor/localcloud/service.h>

#include <QJsonObject>

namespace velnor::localcloud::detail {

// The reply shapes of the two services.
class Replies final
{
public:
    static Response json(const QJsonObject &object, int status = 200);
    static Response json(const QByteArray &body, int status = 200);
    // Identity Toolkit / Secure Token: {"error":{"code":400,"message":M,"errors":[...]}}
    static Response authError(const QString &message, int status = 400);
    // Firestore: {"error":{"code":C,"message":M,"status":S}}
    static Response firestoreError(int code, const QString &status, const QString &message);
    static Response invalidArgument(const QString &message);
    static Response permissionDenied();
    static Response notFound(const QString &message);
    static Response methodNotAllowed(const QByteArray &method);
};

} // namespace velnor::localcloud::detail
