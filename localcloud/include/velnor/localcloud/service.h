#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace velnor::localcloud {

// One REST request as it arrives on the wire (or from the in-process transport).
struct Request
{
    QByteArray method; // "GET", "POST", "PATCH", "DELETE"
    QByteArray path;   // percent-encoded, without the query
    QByteArray query;  // raw, without '?'
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

struct Response
{
    int status = 200;
    QByteArray contentType = QByteArrayLiteral("application/json");
    QByteArray body;
};

struct DemoAccount
{
    QString email;
    QString password;
};

// What seeding the demo content wrote.
struct DemoSeed
{
    bool catalogue = false;             // the demo catalogue, slides and their files
    std::optional<DemoAccount> student; // the demo student, when made now (with its new password)
};

// The local stand-in for the authentication and document services: the same REST subset
// (Identity Toolkit v1, Secure Token, Firestore v1) over one SQLite file.
class Service final
{
public:
    static constexpr char16_t defaultProjectId[] = u"demo-velnor";

    // Opens or creates <dataDir>/cloud.sqlite3, readable by its owner only. The service answers for
    // one project; document paths of any other project are not found.
    explicit Service(const QString &dataDir, const QString &projectId = QString::fromUtf16(defaultProjectId));
    ~Service();
    Service(const Service &) = delete;
    Service &operator=(const Service &) = delete;

    bool isOpen() const;
    QString errorString() const;

    // Thread-safe and blocking; never throws. Errors come back as the services' JSON error replies.
    Response handle(const Request &request);

    // Whether handling the request hashes a password (sign-up, sign-in): slow and memory-hungry on
    // purpose, so a server runs these apart from everything else.
    static bool hashesPassword(const Request &request);

    // The refusal of a request the server has no room for now, in the shape of the request's API
    // (TOO_MANY_ATTEMPTS_TRY_LATER for accounts, UNAVAILABLE for documents); status 503.
    static Response busy(const Request &request);

    // Seeds the demo catalogue when its collections (notes, Aptitude, Carousel Ads) hold nothing,
    // whatever accounts exist, and makes the demo student when it does not exist. Nothing is seeded
    // while demo content is switched off. The demo pictures and PDFs are painted here, so it needs a
    // QGuiApplication (offscreen is enough).
    DemoSeed seedDemoContent();
    // The same, giving the demo student when it was made now.
    std::optional<DemoAccount> seedDemoContentIfEmpty() { return seedDemoContent().student; }

    // Demo content is on unless the environment variable VELNOR_DEMO_CONTENT is "off" or "0" when
    // the service opens (tests start on an unseeded store that way); this overrides it.
    void setDemoContent(bool on) { m_demoContent = on; }
    static bool demoContentFromEnvironment();

    // $VELNOR_DATA_DIR/localcloud when set, else <GenericDataLocation>/velnor/localcloud.
    static QString defaultDataDir();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
    bool m_demoContent = demoContentFromEnvironment();
};

} // namespace velnor::localcloud
