/*
 * Gives tests two copies of the local cloud service under one fresh project id, each on its own
 * temporary folder. One copy is embedded in the test process; the other is a separate velnor-cloud
 * serve process reached over HTTP. start must be called first. It opens and seeds the embedded
 * service, seeds the HTTP folder, launches the server and reads the port it reports. makeApp then
 * builds a client App for either backend, always wrapping its transport in a RecordingTransport.
 * That wrapper logs each request path so a test can count the requests of a given kind.
 */
#pragma once

#include <velnor/cloud/app.h>
#include <velnor/cloud/http_transport.h>
#include <velnor/localcloud/service.h>
#include <velnor/plugins/in_process_transport.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

// Forwards to a real transport and remembers what went out, so a test can see which requests the
// client made (a token refresh, say).
class RecordingTransport final : public velnor::cloud::Transport
{
public:
    explicit RecordingTransport(std::shared_ptr<velnor::cloud::Transport> inner) : m_inner(std::move(inner))
    {}

    QCoro::Task<velnor::cloud::HttpResponse> send(velnor::cloud::HttpRequest request) override
    {
        // The path is recorded before forwarding, so a request counts even when it later fails.
        paths.append(request.url.path());
        return m_inner->send(std::move(request));
    }

    // Matching is by substring: if the recorded paths contain "securetoken" in one entry and not
    // in two others, count("securetoken") gives 1.
    qsizetype count(const QString &pathPart) const
    {
        return std::count_if(paths.begin(), paths.end(),
                             [&](const QString &p) { return p.contains(pathPart); });
    }

    QStringList paths;

private:
    std::shared_ptr<velnor::cloud::Transport> m_inner;
};

// The local service on a temporary folder, embedded and over HTTP through `velnor-cloud serve`.
class CloudTestBackend final
{
public:
    bool start(QString *error)
    {
        // A QTemporaryDir whose creation failed is invalid, and its path cannot be used for either
        // service.
        if (!m_embeddedDir.isValid() || !m_httpDir.isValid()) {
            *error = QStringLiteral("no temporary folder");
            return false;
        }
        m_service = std::make_shared<velnor::localcloud::Service>(m_embeddedDir.path(), m_projectId);
        if (!m_service->isOpen()) {
            *error = m_service->errorString();
            return false;
        }
        // Both folders are seeded, so the embedded and HTTP backends start from the same demo
        // content.
        m_service->seedDemoContentIfEmpty();
        {
            // This service exists only to seed the HTTP folder. It is destroyed at the end of the
            // block, before the server process is started on the same folder.
            velnor::localcloud::Service seeding(m_httpDir.path(), m_projectId);
            seeding.seedDemoContentIfEmpty();
        }
        const QString program = qEnvironmentVariable("VELNOR_BIN_DIR") + QStringLiteral("/velnor-cloud");
        m_server.setProgram(program);
        // Port 0 lets the server pick a free port, which is why the port has to be read back from
        // its output.
        m_server.setArguments({QStringLiteral("serve"), QStringLiteral("--port"), QStringLiteral("0"),
                               QStringLiteral("--data"), m_httpDir.path(), QStringLiteral("--project"),
                               m_projectId});
        // The server's error output goes straight to the test's; only its standard output is read
        // here.
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start();
        if (!m_server.waitForStarted(10000)) {
            *error = QStringLiteral("cannot start ") + program;
            return false;
        }
        static const QRegularExpression listening(QStringLiteral("listening on (127\\.0\\.0\\.1:\\d+)"));
        QByteArray out;
        // Output is accumulated across reads because the listening line may arrive in pieces. The
        // loop gives up when no new output comes within 10 seconds or the process ends.
        while (m_server.waitForReadyRead(10000)) {
            out += m_server.readAllStandardOutput();
            const auto m = listening.match(QString::fromUtf8(out));
            if (m.hasMatch()) {
                m_host = m.captured(1);
                return true;
            }
        }
        *error = QStringLiteral("the server did not report its port: ") + QString::fromUtf8(out) +
                 m_server.errorString();
        return false;
    }

    ~CloudTestBackend()
    {
        // The server is asked to stop and given up to 5 seconds to exit.
        m_server.terminate();
        m_server.waitForFinished(5000);
    }

    // A fresh project id per run keeps credential-store entries of test runs apart; both services
    // answer for this backend's project only.
    static QString freshProjectId()
    {
        return QStringLiteral("demo-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    }

    velnor::cloud::Options options(const QString &projectId = {}) const
    {
        velnor::cloud::Options o;
        o.apiKey = QStringLiteral("test-api-key");
        // An empty argument falls back to this backend's own project id.
        o.projectId = projectId.isEmpty() ? m_projectId : projectId;
        return o;
    }

    std::unique_ptr<velnor::cloud::App> makeApp(const QString &backend, const velnor::cloud::Options &opts,
                                                RecordingTransport **recorder = nullptr)
    {
        std::shared_ptr<velnor::cloud::Transport> inner;
        velnor::cloud::Endpoints endpoints;
        // "http" sends real requests to the server process; any other backend name uses the
        // in-process transport on the shared embedded service.
        if (backend == QLatin1String("http")) {
            inner = std::make_shared<velnor::cloud::HttpTransport>();
            endpoints = velnor::cloud::Endpoints::emulators(opts, m_host, m_host);
        } else {
            inner = std::make_shared<velnor::cloud::InProcessTransport>(m_service);
            endpoints = velnor::cloud::Endpoints::local(opts);
        }
        auto recording = std::make_shared<RecordingTransport>(inner);
        // The App owns the recorder through the shared pointer, so the raw pointer given out is
        // valid only while that App lives.
        if (recorder)
            *recorder = recording.get();
        return std::make_unique<velnor::cloud::App>(opts, endpoints, recording);
    }

    static QString uniqueEmail(const QString &tag)
    {
        // With tag "student" this gives "student." followed by the first 10 hex digits of a new
        // UUID, then "@example.com", so each test gets an address no earlier case has used.
        return tag + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128).left(10) +
               QStringLiteral("@example.com");
    }

    QString host() const { return m_host; }

private:
    // This is set when the object is constructed, so each backend object, and every run, has its
    // own project.
    QString m_projectId = freshProjectId();
    QTemporaryDir m_embeddedDir;
    QTemporaryDir m_httpDir;
    std::shared_ptr<velnor::localcloud::Service> m_service;
    QProcess m_server;
    QString m_host;
};
