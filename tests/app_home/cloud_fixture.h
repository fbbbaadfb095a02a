#pragma once

#include "services.h"
#include "test_engine.h"

#include "velnor/localcloud/importer.h"
#include "velnor/localcloud/service.h"
#include "velnor/plugins/authentication.h"
#include "velnor/plugins/cloud_core.h"
#include "velnor/plugins/document_db.h"
#include "velnor/toolkit/auth_client.h"
#include "velnor/toolkit/cloud_app.h"
#include "velnor/toolkit/cloud_exception.h"
#include "velnor/toolkit/document_db.h"
#include "velnor/ui/image_loader.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryFile>
#include <QUuid>

#include <memory>
#include <optional>

// The real local service on a temporary folder, reached through the real plugins and clients of an
// engine without a window: what the screens under test talk to.
class CloudFixture final
{
public:
    static inline const QString Password = QStringLiteral("Secret#123");

    CloudFixture() = default;
    ~CloudFixture()
    {
        m_auth.reset();
        m_db.reset();
        m_engine.reset();
    }
    CloudFixture(const CloudFixture &) = delete;
    CloudFixture &operator=(const CloudFixture &) = delete;

    // Writes documents (path -> fields, in the import format) straight into the store. A store that
    // holds any document is not seeded with the demo content, so the cases see only their own data.
    bool importDocuments(QJsonObject documents)
    {
        documents.insert(QStringLiteral("fixture/marker"), QJsonObject{});
        QTemporaryFile file;
        if (!file.open())
            return false;
        file.write(QJsonDocument(documents).toJson());
        file.flush();
        QString error;
        const int written = velnor::localcloud::Importer::importFile(
            velnor::localcloud::Service::defaultDataDir(), file.fileName(), &error);
        if (written < 0)
            qWarning("import failed: %s", qPrintable(error));
        return written >= 0;
    }

    bool start()
    {
        m_engine = std::make_unique<velnor::testing::TestEngine>(
            std::initializer_list<velnor::testing::TestEngine::Registration>{
                {"cloud_core", &CloudCorePluginRegisterWithRegistrar},
                {"authentication", &AuthenticationPluginRegisterWithRegistrar},
                {"document_db", &DocumentDbPluginRegisterWithRegistrar}});
        velnor::toolkit::CloudOptions options;
        options.apiKey = QStringLiteral("local-key");
        // A project of its own, so no student of an earlier run is restored.
        options.projectId =
            QStringLiteral("demo-home-") + QUuid::createUuid().toString(QUuid::Id128).left(10);
        options.appId = QStringLiteral("1:0:web:0");
        velnor::toolkit::CloudApp app(m_engine->appMessenger());
        if (!run(app.initializeDefault(options)))
            return false;
        m_auth = std::make_unique<velnor::toolkit::AuthClient>(m_engine->appMessenger());
        m_db = std::make_unique<velnor::toolkit::DocumentDb>(m_engine->appMessenger());
        return true;
    }

    // Signs `email` in, creating the account the first time.
    bool signIn(const QString &email)
    {
        if (!m_accounts.contains(email)) {
            m_accounts.insert(email);
            return run(m_auth->createUserWithEmailAndPassword(email, Password));
        }
        return run(m_auth->signInWithEmailAndPassword(email, Password));
    }

    bool isSignedIn()
    {
        std::optional<velnor::toolkit::AuthUser> user;
        auto read = [&]() -> QCoro::Task<> {
            auto request = m_auth->currentUser();
            user = co_await std::move(request);
        };
        return run(read()) && user.has_value();
    }

    velnor::app::AppServices services()
    {
        velnor::app::AppServices services;
        services.auth = m_auth.get();
        services.db = m_db.get();
        services.images = &m_images;
        return services;
    }

private:
    // Runs a task to its end in a nested event loop; false when it failed.
    template <typename T>
    static bool run(QCoro::Task<T> task)
    {
        QEventLoop loop;
        bool done = false;
        bool ok = false;
        auto runner = [&]() -> QCoro::Task<> {
            try {
                co_await std::move(task);
                ok = true;
            } catch (const std::exception &error) {
                qWarning("cloud call failed: %s", error.what());
            }
            done = true;
            loop.quit();
        };
        auto running = runner();
        if (!done)
            loop.exec();
        return ok;
    }

    velnor::testing::TemporaryDataFolder m_folder;
    std::unique_ptr<velnor::testing::TestEngine> m_engine;
    std::unique_ptr<velnor::toolkit::AuthClient> m_auth;
    std::unique_ptr<velnor::toolkit::DocumentDb> m_db;
    velnor::ui::ImageLoader m_images;
    QSet<QString> m_accounts;
};
