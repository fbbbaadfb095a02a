/*
 * Builds base URLs for the accounts, token and document services of one project: real Firebase,
 * emulators given as "HOST:PORT", or the local service. The local service reuses the emulator URL
 * layout with a placeholder host and differs only in its target tags. select() starts from
 * Firebase or local, then overrides auth and Firestore separately for whichever emulator variable
 * is set. The URL builders append percent-encoded pieces to these bases and hand the result to
 * QUrl::fromEncoded, so the bases hold already-encoded bytes.
 */
#include "velnor/cloud/endpoints.h"

using namespace Qt::StringLiterals;

namespace velnor::cloud {

namespace {

QByteArray emulatorBase(const QString &host)
{
    return "http://" + host.toUtf8();
}

} // namespace

Endpoints Endpoints::firebase(const Options &options)
{
    Endpoints e;
    e.m_authTarget = e.m_firestoreTarget = Target::Firebase;
    e.m_authBase = "https://identitytoolkit.googleapis.com/v1";
    e.m_tokenUrl = "https://securetoken.googleapis.com/v1/token";
    e.m_firestoreBase = "https://firestore.googleapis.com";
    e.m_apiKey = options.apiKey.toUtf8();
    e.m_projectId = options.projectId;
    return e;
}

Endpoints Endpoints::emulators(const Options &options, const QString &authHost, const QString &firestoreHost)
{
    // Starting from the Firebase endpoints keeps the API key, the project and the real URLs for
    // any service whose host is empty.
    Endpoints e = firebase(options);
    if (!authHost.isEmpty()) {
        e.m_authTarget = Target::Emulator;
        e.m_authBase = emulatorBase(authHost) + "/identitytoolkit.googleapis.com/v1";
        e.m_tokenUrl = emulatorBase(authHost) + "/securetoken.googleapis.com/v1/token";
    }
    if (!firestoreHost.isEmpty()) {
        e.m_firestoreTarget = Target::Emulator;
        e.m_firestoreBase = emulatorBase(firestoreHost);
    }
    return e;
}

Endpoints Endpoints::local(const Options &options, const QString &host)
{
    Endpoints e = emulators(options, host, host);
    e.m_authTarget = e.m_firestoreTarget = Target::Local;
    return e;
}

bool Endpoints::namesRealProject(const Options &options)
{
    // "demo-" projects are the emulators' convention for a project that exists nowhere.
    return !options.apiKey.isEmpty() && !options.projectId.isEmpty() &&
           !options.projectId.startsWith(u"demo-"_s);
}

Endpoints Endpoints::select(const Options &options, const QProcessEnvironment &env)
{
    const QString authHost = env.value(u"FIREBASE_AUTH_EMULATOR_HOST"_s);
    const QString firestoreHost = env.value(u"FIRESTORE_EMULATOR_HOST"_s);
    // Example: a "demo-x" project with only FIRESTORE_EMULATOR_HOST set sends auth to the local
    // service and Firestore to the emulator.
    Endpoints e = namesRealProject(options) ? firebase(options) : local(options);
    const Endpoints emu = emulators(options, authHost, firestoreHost);
    if (!authHost.isEmpty()) {
        e.m_authTarget = emu.m_authTarget;
        e.m_authBase = emu.m_authBase;
        e.m_tokenUrl = emu.m_tokenUrl;
    }
    if (!firestoreHost.isEmpty()) {
        e.m_firestoreTarget = emu.m_firestoreTarget;
        e.m_firestoreBase = emu.m_firestoreBase;
    }
    return e;
}

QUrl Endpoints::accountsUrl(const QString &method) const
{
    return QUrl::fromEncoded(m_authBase + "/accounts:" + method.toUtf8() +
                             "?key=" + QUrl::toPercentEncoding(QString::fromUtf8(m_apiKey)));
}

QUrl Endpoints::tokenUrl() const
{
    return QUrl::fromEncoded(m_tokenUrl + "?key=" + QUrl::toPercentEncoding(QString::fromUtf8(m_apiKey)));
}

QString Endpoints::documentsRoot() const
{
    return u"projects/%1/databases/(default)/documents"_s.arg(m_projectId);
}

QByteArray Endpoints::encodePath(const QString &path)
{
    QByteArray encoded;
    // Empty segments are dropped, so "a//b/" encodes as "/a/b", and an empty path encodes as
    // nothing and addresses the documents root.
    for (const QString &segment : path.split(u'/', Qt::SkipEmptyParts))
        encoded += '/' + QUrl::toPercentEncoding(segment);
    return encoded;
}

QUrl Endpoints::documentsUrl(const QString &path, const QString &suffix, const QByteArray &query) const
{
    // The suffix and query are appended unchanged, so callers pass them already encoded.
    QByteArray url = m_firestoreBase + "/v1/projects/" + QUrl::toPercentEncoding(m_projectId) +
                     "/databases/(default)/documents" + encodePath(path) + suffix.toUtf8();
    if (!query.isEmpty())
        url += '?' + query;
    return QUrl::fromEncoded(url);
}

} // namespace velnor::cloud
