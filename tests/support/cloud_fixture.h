#pragma once

#include "services.h"
#include "test_engine.h"

#include "velnor/toolkit/auth_client.h"
#include "velnor/toolkit/document_db.h"
#include "velnor/toolkit/link_launcher.h"
#include "velnor/ui/image_loader.h"

#include <QJsonObject>
#include <QSet>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace velnor::testing {

// A document as the store holds it, read straight from the service's file.
struct StoredDocument
{
    QString id;
    QJsonObject fields; // in the service's value encoding: {"name": {"stringValue": "Asha"}}
    QString text(const QString &field) const
    {
        return fields.value(field).toObject().value(QStringLiteral("stringValue")).toString();
    }
};

// The real local service on a data folder, reached through the real cloud plugins in an engine
// without a window, with the clients the screens use: what the screens under test talk to. A second
// fixture over the same folder is the program's next run.
class CloudFixture final
{
public:
    static inline const QString Password = QStringLiteral("Secret#123");

    enum class Project {
        Application, // the application's own options, as main initialises them
        Fresh,       // a project of its own, so no student of an earlier run is restored
    };

    // On a temporary folder of its own.
    CloudFixture();
    // On `dataFolder`, which outlives the fixture.
    explicit CloudFixture(const QString &dataFolder);
    ~CloudFixture();
    CloudFixture(const CloudFixture &) = delete;
    CloudFixture &operator=(const CloudFixture &) = delete;

    // Writes documents (path -> fields, in the import format) straight into the store; before
    // start(). The fixture's service never seeds the demo content, so the cases see only their own
    // data.
    bool importDocuments(QJsonObject documents);
    // Starts the engine with the cloud plugins and initialises the default cloud app.
    bool start(Project project = Project::Application);

    app::AppServices services();
    toolkit::AuthClient &auth() const { return *m_auth; }
    // The side where the plugins serve their channels: a test may put a handler of its own in front
    // of one.
    UiMessengerRef pluginMessenger() const { return m_engine->hostMessenger(); }
    // The engine's other side, where no plugin serves the cloud channels: calls sent from it fail
    // as when the authentication plugin is missing.
    UiMessengerRef unservedMessenger() const { return m_engine->hostMessenger(); }
    // Where the calls sent from unservedMessenger() arrive: a test may answer them there, as the
    // client SDK would.
    UiMessengerRef unservedMessengerPeer() const { return m_engine->appMessenger(); }

    // Creates an account (which signs it in) and signs out again.
    bool createAccount(const QString &email, const QString &password);
    bool signIn(const QString &email, const QString &password);
    // Signs `email` in with Password, creating the account the first time.
    bool signInStudent(const QString &email);
    bool signOut();
    bool isSignedIn() { return !signedInEmail().isEmpty(); }
    // The signed-in student's address as the service reports it; empty when nobody is signed in.
    QString signedInEmail();
    // The fields of a document as the signed-in student reads it; nothing when it does not exist or
    // cannot be read.
    std::optional<toolkit::FieldMap> document(const QString &path);
    // The documents of a top-level collection as stored, whatever the access rules let students read,
    // in the order of their identifiers.
    QList<StoredDocument> storedDocuments(const QString &collection) const;
    // The code and message of a failed sign-in, as the client reports them.
    std::optional<std::pair<QString, QString>> signInFailure(const QString &email, const QString &password);

private:
    static bool report(const std::exception_ptr &error);

    // Demo content switched off while the fixture lives.
    struct NoDemoContent
    {
        NoDemoContent();
        ~NoDemoContent();
        QByteArray previous;
        bool wasSet = false;
    };

    NoDemoContent m_noDemoContent;
    std::unique_ptr<TemporaryDataFolder> m_ownFolder;
    QByteArray m_previousFolder;
    std::unique_ptr<TestEngine> m_engine;
    std::unique_ptr<toolkit::AuthClient> m_auth;
    std::unique_ptr<toolkit::DocumentDb> m_db;
    std::unique_ptr<toolkit::LinkLauncher> m_links;
    ui::ImageLoader m_images;
    QSet<QString> m_accounts;
};

} // namespace velnor::testing
