/*
 * Puts the local backend behind one Service object. Construction first initializes libsodium, then
 * builds Impl: the database at the private store path, the token signer, accounts and document
 * store over it, and the two APIs over those. handle() refuses every request while isOpen() is
 * false. When open, it sends identity paths to IdentityApi and everything else to FirestoreApi,
 * and turns exceptions into an INTERNAL reply. errorString() reports the first of the open
 * conditions that fails, in the same order isOpen() tests them.
 */
#include <velnor/localcloud/service.h>

#include "accounts.h"
#include "database.h"
#include "demo_seeder.h"
#include "document_store.h"
#include "firestore_api.h"
#include "identity_api.h"
#include "replies.h"
#include "token_signer.h"

#include <QStandardPaths>

#include <sodium.h>

using namespace Qt::StringLiterals;

namespace velnor::localcloud {

using namespace detail;

// Members are initialized in declaration order. folderError comes before database, so it exists
// when privateStorePath writes to it, and database is built before the parts that are constructed
// from it.
class Service::Impl
{
public:
    Impl(const QString &dataDir, const QString &projectId)
        : dataDir(dataDir), database(Database::privateStorePath(dataDir, &folderError)), signer(database),
          accounts(database), store(database), identity(accounts, signer, projectId),
          firestore(store, signer, projectId)
    {}

    QString dataDir;
    QString folderError;
    Database database;
    TokenSigner signer;
    Accounts accounts;
    DocumentStore store;
    IdentityApi identity;
    FirestoreApi firestore;
};

namespace {
struct SodiumInit
{
    // sodium_init returns 0 on first success, 1 if it was already initialized and -1 on failure,
    // so >= 0 accepts both successful cases.
    SodiumInit() { initialized = sodium_init() >= 0; }
    bool initialized = false;
};
bool sodiumReady()
{
    // A function-local static runs sodium_init once, and C++ makes that first initialization
    // thread-safe.
    static const SodiumInit init;
    return init.initialized;
}
} // namespace

Service::Service(const QString &dataDir, const QString &projectId)
{
    // When the library fails, m_impl stays null; isOpen() is then false and errorString() names
    // the cryptography library.
    if (sodiumReady())
        m_impl = std::make_unique<Impl>(dataDir, projectId);
}

Service::~Service() = default;

bool Service::isOpen() const
{
    return m_impl && m_impl->folderError.isEmpty() && m_impl->database.isOpen() && m_impl->signer.isReady();
}

QString Service::errorString() const
{
    if (!m_impl)
        return u"The cryptography library could not be initialised."_s;
    if (!m_impl->folderError.isEmpty())
        return m_impl->folderError;
    if (!m_impl->database.isOpen())
        return m_impl->database.errorString();
    // A damaged database reports its failure text alone; otherwise the failure follows a note
    // about the token secret.
    if (!m_impl->signer.isReady())
        return m_impl->database.isDamaged()
                   ? m_impl->database.failure()
                   : u"The token secret could not be read or stored. %1"_s.arg(m_impl->database.failure());
    return {};
}

Response Service::handle(const Request &request)
{
    if (!isOpen())
        return Replies::firestoreError(503, u"UNAVAILABLE"_s, u"The local store is not open."_s);
    try {
        // Identity paths are routed first. FirestoreApi returns an empty optional for paths it
        // does not serve, and those end as 404.
        if (IdentityApi::handles(request.path))
            return m_impl->identity.handle(request);
        if (auto reply = m_impl->firestore.handle(request))
            return *reply;
        return Replies::firestoreError(404, u"NOT_FOUND"_s, u"Not found."_s);
    } catch (...) {
        return Replies::firestoreError(500, u"INTERNAL"_s, u"Internal error."_s);
    }
}

bool Service::hashesPassword(const Request &request)
{
    return IdentityApi::hashesPassword(request.path);
}

Response Service::busy(const Request &request)
{
    // The busy reply takes the error shape of the service the path belongs to: auth-style for
    // identity paths, Firestore-style for the rest.
    if (IdentityApi::handles(request.path))
        return Replies::authError(u"TOO_MANY_ATTEMPTS_TRY_LATER : The service is busy; try again later."_s,
                                  503);
    return Replies::firestoreError(503, u"UNAVAILABLE"_s, u"The service is busy; try again later."_s);
}

DemoSeed Service::seedDemoContent()
{
    // Returns an empty DemoSeed when the service is not open or m_demoContent is false.
    if (!isOpen() || !m_demoContent)
        return {};
    DemoSeeder seeder(m_impl->database, m_impl->store, m_impl->accounts, m_impl->dataDir);
    return seeder.seedIfEmpty();
}

bool Service::demoContentFromEnvironment()
{
    const QString value = qEnvironmentVariable("VELNOR_DEMO_CONTENT").trimmed().toLower();
    // Demo content is on unless the trimmed, lower-cased value is "off" or "0", so an unset
    // variable also turns it on.
    return value != u"off" && value != u"0";
}

QString Service::defaultDataDir()
{
    // A non-empty VELNOR_DATA_DIR gives "<value>/localcloud"; otherwise the folder sits under the
    // platform's generic data location.
    const QString override = qEnvironmentVariable("VELNOR_DATA_DIR");
    if (!override.isEmpty())
        return override + u"/localcloud"_s;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/velnor/localcloud"_s;
}

} // namespace velnor::localcloud
