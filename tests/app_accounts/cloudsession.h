#pragma once

#include "cloud_options.h"
#include "services.h"
#include "test_engine.h"

#include "velnor/plugins/authentication.h"
#include "velnor/plugins/cloud_core.h"
#include "velnor/plugins/document_db.h"
#include "velnor/toolkit/auth_client.h"
#include "velnor/toolkit/binding.h"
#include "velnor/toolkit/cloud_app.h"
#include "velnor/toolkit/cloud_exception.h"
#include "velnor/toolkit/document_db.h"

#include <QTest>

#include <qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace velnor::testing {

// The real cloud plugins in an engine without a window, on the local service in a data folder,
// with the clients the screens use. A second session over the same folder is the next run.
class CloudSession final
{
public:
    explicit CloudSession(const QString &dataFolder)
        : m_previous(qgetenv("VELNOR_DATA_DIR")), m_engine(setFolder(dataFolder))
    {
        const UiMessengerRef messenger = toolkit::Binding::ensureInitialized().messenger();
        m_auth = std::make_unique<toolkit::AuthClient>(messenger);
        m_db = std::make_unique<toolkit::DocumentDb>(messenger);
    }
    ~CloudSession()
    {
        m_auth.reset();
        m_db.reset();
        qputenv("VELNOR_DATA_DIR", m_previous);
    }
    CloudSession(const CloudSession &) = delete;
    CloudSession &operator=(const CloudSession &) = delete;

    // Initialises the default cloud app as main does.
    bool start()
    {
        const auto &values = app::cloudProjectOptions();
        const toolkit::CloudOptions options{values[0].second, values[1].second, values[2].second,
                                            values[3].second, values[4].second, values[5].second,
                                            values[6].second, values[7].second};
        toolkit::CloudApp cloud(toolkit::Binding::ensureInitialized().messenger());
        return succeeds(cloud.initializeDefault(options));
    }

    app::AppServices services() const { return {m_auth.get(), m_db.get(), nullptr}; }
    toolkit::AuthClient &auth() const { return *m_auth; }
    // The engine's other side, where no plugin serves the cloud channels: calls sent from it fail
    // as when the authentication plugin is missing.
    UiMessengerRef unservedMessenger() const { return m_engine.hostMessenger(); }

    // Creates an account (which signs it in) and signs out again.
    bool createAccount(const QString &email, const QString &password)
    {
        return succeeds(m_auth->createUserWithEmailAndPassword(email, password)) && signOut();
    }
    bool signIn(const QString &email, const QString &password)
    {
        return succeeds(m_auth->signInWithEmailAndPassword(email, password));
    }
    bool signOut() { return succeeds(m_auth->signOut()); }

    // The signed-in student's address as the service reports it; empty when nobody is signed in.
    QString signedInEmail()
    {
        std::optional<toolkit::AuthUser> user;
        auto task = m_auth->currentUser();
        const std::exception_ptr error =
            finish([](decltype(task) t, std::optional<toolkit::AuthUser> *out) -> QCoro::Task<> {
                *out = co_await std::move(t);
            }(std::move(task), &user));
        return !error && user ? user->email.value_or(QString()) : QString();
    }

    // The code and message of a failed sign-in, as the client reports them.
    std::optional<std::pair<QString, QString>> signInFailure(const QString &email, const QString &password)
    {
        try {
            if (const auto error = finish(m_auth->signInWithEmailAndPassword(email, password)))
                std::rethrow_exception(error);
        } catch (const toolkit::CloudException &error) {
            return std::pair{error.code(), error.message()};
        }
        return std::nullopt;
    }

private:
    static std::initializer_list<TestEngine::Registration> plugins()
    {
        static const std::initializer_list<TestEngine::Registration> list = {
            {"CloudCorePlugin", &CloudCorePluginRegisterWithRegistrar},
            {"AuthenticationPlugin", &AuthenticationPluginRegisterWithRegistrar},
            {"DocumentDbPlugin", &DocumentDbPluginRegisterWithRegistrar},
        };
        return list;
    }
    static std::initializer_list<TestEngine::Registration> setFolder(const QString &folder)
    {
        qputenv("VELNOR_DATA_DIR", folder.toUtf8());
        return plugins();
    }
    // Runs a task to its end in a local event loop and gives its failure, if any. (QCoro::waitFor
    // never returns when the task throws.)
    template <typename Task>
    static std::exception_ptr finish(Task task)
    {
        auto done = std::make_shared<bool>(false);
        auto error = std::make_shared<std::exception_ptr>();
        [](Task t, std::shared_ptr<bool> done, std::shared_ptr<std::exception_ptr> error) -> QCoro::Task<> {
            try {
                co_await std::move(t);
            } catch (...) {
                *error = std::current_exception();
            }
            *done = true;
        }(std::move(task), done, error);
        if (!QTest::qWaitFor([done] { return *done; }, 60000))
            return std::make_exception_ptr(std::runtime_error("the cloud call did not finish"));
        return *error;
    }
    template <typename Task>
    static bool succeeds(Task task)
    {
        if (const auto error = finish(std::move(task))) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception &failure) {
                qWarning("cloud call failed: %s", failure.what());
            }
            return false;
        }
        return true;
    }

    QByteArray m_previous;
    TestEngine m_engine;
    std::unique_ptr<toolkit::AuthClient> m_auth;
    std::unique_ptr<toolkit::DocumentDb> m_db;
};

} // namespace velnor::testing
