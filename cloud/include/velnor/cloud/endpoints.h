#pragma once

#include "velnor/cloud/options.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QUrl>

namespace velnor::cloud {

// Where the authentication and document services answer.
class Endpoints final
{
public:
    enum class Target { Firebase, Emulator, Local };

    static Endpoints firebase(const Options &options);
    // host is "HOST:PORT", as in FIREBASE_AUTH_EMULATOR_HOST / FIRESTORE_EMULATOR_HOST.
    static Endpoints emulators(const Options &options, const QString &authHost, const QString &firestoreHost);
    // The local service speaks the emulators' wire paths; the host part is never dialled in-process.
    static Endpoints local(const Options &options,
                           const QString &host = QStringLiteral("localcloud.invalid"));

    // Emulator variables win per service; else real Firebase when the options name a real project;
    // else the local service.
    static Endpoints select(const Options &options,
                            const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment());
    static bool namesRealProject(const Options &options);

    Target authTarget() const { return m_authTarget; }
    Target firestoreTarget() const { return m_firestoreTarget; }

    // accounts:<method>?key=...
    QUrl accountsUrl(const QString &method) const;
    QUrl tokenUrl() const;
    // ".../v1/projects/<p>/databases/(default)/documents" followed by the encoded path.
    QUrl documentsUrl(const QString &path, const QString &suffix = {}, const QByteArray &query = {}) const;
    // "projects/<p>/databases/(default)/documents"
    QString documentsRoot() const;
    // Each segment percent-encoded: "Carousel Ads/x" -> "Carousel%20Ads/x".
    static QByteArray encodePath(const QString &path);

private:
    Target m_authTarget = Target::Local;
    Target m_firestoreTarget = Target::Local;
    QByteArray m_authBase;      // up to and excluding "/accounts:..."
    QByteArray m_tokenUrl;      // without the key
    QByteArray m_firestoreBase; // up to and excluding "/v1/"
    QByteArray m_apiKey;
    QString m_projectId;
};

} // namespace velnor::cloud
