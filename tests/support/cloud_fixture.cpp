/*
 * Runs the real local cloud service behind the real cloud plugins in a windowless test engine, and
 * offers the test steps that screens under test rely on. Setup goes in order: the constructor
 * picks the data folder through VELNOR_DATA_DIR, importDocuments() seeds the store, then start()
 * builds the engine and clients and initialises the cloud app. Every later call goes through the
 * auth, document and link clients that share the engine's app messenger, except storedDocuments(),
 * which reads the SQLite file directly. Each client call is awaited synchronously, and a failure
 * becomes a logged warning and a false result.
 */
#include "cloud_fixture.h"

#include "await_sync.h"
#include "cloud_options.h"

#include "velnor/localcloud/importer.h"
#include "velnor/localcloud/service.h"
#include "velnor/plugins/authentication.h"
#include "velnor/plugins/cloud_core.h"
#include "velnor/plugins/document_db.h"
#include "velnor/plugins/link_launcher.h"
#include "velnor/toolkit/cloud_app.h"
#include "velnor/toolkit/cloud_exception.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryFile>
#include <QUuid>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace velnor::testing {

namespace {

// Runs a task to its end and gives its failure, if any.
template <typename T>
std::exception_ptr finish(QCoro::Task<T> task)
{
    // awaitSync() rethrows the task's exception, so any failure, including one not derived from
    // std::exception, is caught here and returned as a value; an empty pointer means success.
    try {
        awaitSync(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

} // namespace

CloudFixture::NoDemoContent::NoDemoContent()
    : previous(qgetenv("VELNOR_DEMO_CONTENT")), wasSet(qEnvironmentVariableIsSet("VELNOR_DEMO_CONTENT"))
{
    // Stays set for the fixture's whole life, because m_noDemoContent is the first member: it is
    // built before the engine and destroyed after it.
    qputenv("VELNOR_DEMO_CONTENT", "off");
}

CloudFixture::NoDemoContent::~NoDemoContent()
{
    // An unset variable is unset again instead of being left as an empty value.
    if (wasSet)
        qputenv("VELNOR_DEMO_CONTENT", previous);
    else
        qunsetenv("VELNOR_DEMO_CONTENT");
}

CloudFixture::CloudFixture() : m_ownFolder(std::make_unique<TemporaryDataFolder>())
{}

CloudFixture::CloudFixture(const QString &dataFolder) : m_previousFolder(qgetenv("VELNOR_DATA_DIR"))
{
    // Set before any member that reads the data folder, so this fixture's service uses
    // `dataFolder`.
    qputenv("VELNOR_DATA_DIR", dataFolder.toUtf8());
}

CloudFixture::~CloudFixture()
{
    // Clients go before the engine whose app messenger they were built on.
    m_auth.reset();
    m_db.reset();
    m_links.reset();
    m_engine.reset();
    if (!m_ownFolder)
        qputenv("VELNOR_DATA_DIR", m_previousFolder);
}

bool CloudFixture::importDocuments(QJsonObject documents)
{
    QTemporaryFile file;
    if (!file.open())
        return false;
    // Flushed so the importer, which opens the file by name, reads the whole document.
    file.write(QJsonDocument(documents).toJson());
    file.flush();
    QString error;
    const int written =
        localcloud::Importer::importFile(localcloud::Service::defaultDataDir(), file.fileName(), &error);
    if (written < 0)
        qWarning("import failed: %s", qPrintable(error));
    return written >= 0;
}

bool CloudFixture::start(Project project)
{
    m_engine = std::make_unique<TestEngine>(std::initializer_list<TestEngine::Registration>{
        {"CloudCorePlugin", &CloudCorePluginRegisterWithRegistrar},
        {"AuthenticationPlugin", &AuthenticationPluginRegisterWithRegistrar},
        {"DocumentDbPlugin", &DocumentDbPluginRegisterWithRegistrar},
        {"LinkLauncherPlugin", &LinkLauncherPluginRegisterWithRegistrar}});
    toolkit::CloudOptions options = app::cloudOptions();
    if (project == Project::Fresh)
        options.projectId =
            QStringLiteral("demo-test-") + QUuid::createUuid().toString(QUuid::Id128).left(10);
    m_auth = std::make_unique<toolkit::AuthClient>(m_engine->appMessenger());
    m_db = std::make_unique<toolkit::DocumentDb>(m_engine->appMessenger());
    m_links = std::make_unique<toolkit::LinkLauncher>(m_engine->appMessenger());
    toolkit::CloudApp cloud(m_engine->appMessenger());
    return report(finish(cloud.initializeDefault(options)));
}

app::AppServices CloudFixture::services()
{
    app::AppServices services;
    services.auth = m_auth.get();
    services.db = m_db.get();
    services.images = &m_images;
    services.links = m_links.get();
    return services;
}

bool CloudFixture::createAccount(const QString &email, const QString &password)
{
    m_accounts.insert(email);
    // Creating an account signs it in; the && skips signOut() when creation fails.
    return report(finish(m_auth->createUserWithEmailAndPassword(email, password))) && signOut();
}

bool CloudFixture::signIn(const QString &email, const QString &password)
{
    return report(finish(m_auth->signInWithEmailAndPassword(email, password)));
}

bool CloudFixture::signInStudent(const QString &email)
{
    // Only the first call for an address creates the account, which also signs it in; later calls
    // sign in with Password.
    if (m_accounts.contains(email))
        return signIn(email, Password);
    m_accounts.insert(email);
    return report(finish(m_auth->createUserWithEmailAndPassword(email, Password)));
}

bool CloudFixture::signOut()
{
    return report(finish(m_auth->signOut()));
}

QString CloudFixture::signedInEmail()
{
    try {
        const std::optional<toolkit::AuthUser> user = awaitSync(m_auth->currentUser());
        // A signed-in user with no address also gives an empty string.
        return user ? user->email.value_or(QString()) : QString();
    } catch (const std::exception &) {
        return {};
    }
}

std::optional<toolkit::FieldMap> CloudFixture::document(const QString &path)
{
    try {
        const toolkit::DocumentSnapshot snapshot = awaitSync(m_db->doc(path).get());
        return snapshot.exists ? std::optional(snapshot.fields) : std::nullopt;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QList<StoredDocument> CloudFixture::storedDocuments(const QString &collection) const
{
    QList<StoredDocument> documents;
    // Reading the file directly gets past the service's access rules, which the clients would
    // apply.
    const QByteArray file = QFile::encodeName(localcloud::Service::defaultDataDir() + u"/cloud.sqlite3"_s);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        const char *sql = "SELECT doc_id, fields FROM documents WHERE parent = ? ORDER BY doc_id";
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            const QByteArray parent = collection.toUtf8();
            // SQLITE_TRANSIENT has SQLite copy the text, because `parent` is a local buffer.
            sqlite3_bind_text(statement, 1, parent.constData(), int(parent.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                StoredDocument document;
                document.id =
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
                const QByteArray fields(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1)));
                // A fields column that is not a JSON object gives an empty object.
                document.fields = QJsonDocument::fromJson(fields).object();
                documents << document;
            }
        }
        sqlite3_finalize(statement);
    }
    // Also runs when opening failed, because sqlite3_open_v2 can still hand back a handle that
    // must be closed.
    sqlite3_close(db);
    return documents;
}

std::optional<std::pair<QString, QString>> CloudFixture::signInFailure(const QString &email,
                                                                       const QString &password)
{
    try {
        // Rethrown so that only a CloudException is turned into a code and message; any other
        // failure leaves this function as an exception.
        if (const auto error = finish(m_auth->signInWithEmailAndPassword(email, password)))
            std::rethrow_exception(error);
    } catch (const toolkit::CloudException &error) {
        return std::pair{error.code(), error.message()};
    }
    return std::nullopt;
}

bool CloudFixture::report(const std::exception_ptr &error)
{
    if (!error)
        return true;
    try {
        // Rethrown only to read what(); a failure not derived from std::exception propagates out
        // of report().
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        qWarning("cloud call failed: %s", failure.what());
    }
    return false;
}

} // namespace velnor::testing
