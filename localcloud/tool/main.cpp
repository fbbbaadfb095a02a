// velnor-cloud: serve the local cloud service over HTTP, import documents, add accounts, seed
// the demo content.
#include "http_front.h"
#include <velnor/localcloud/importer.h>

#include <velnor/localcloud/service.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTextStream>

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

using namespace Qt::StringLiterals;
using velnor::localcloud::Service;

namespace {

// Standard output and standard error each get one stream, made on first use and kept for the life
// of the process; Qt::endl flushes it after each message.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Starts as the service's default project id; main replaces it before any command runs when
// --project is given, and openService hands it to every Service it makes.
QString projectId = QString::fromUtf16(Service::defaultProjectId);

// SIGTERM and SIGINT end the event loop, so the server stops in order and the store is closed.
int stopPipe[2] = {-1, -1};

// Only write() is called here, one byte into the non-blocking pipe, because the handler runs in
// signal context. The result is ignored: if the pipe is full the write fails at once instead of
// blocking, and a byte already waiting still wakes the loop.
void onStopSignal(int)
{
    const char byte = 0;
    [[maybe_unused]] const auto written = write(stopPipe[1], &byte, 1);
}

// Returns null when the pipe cannot be made; the handlers are then never installed and SIGTERM and
// SIGINT keep their default action. The notifier watches the read end, so it must stay alive while
// the event loop runs.
std::unique_ptr<QSocketNotifier> quitOnStopSignals()
{
    if (pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return nullptr;
    // Each byte the handler writes makes activated fire in the event loop, which quits the
    // application from the main thread, where stopping in order is allowed.
    auto notifier = std::make_unique<QSocketNotifier>(stopPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, QCoreApplication::instance(),
                     &QCoreApplication::quit);
    // The handlers are installed only after the pipe and notifier exist, so the handler never
    // writes to a descriptor that is still -1.
    struct sigaction action = {};
    action.sa_handler = &onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    return notifier;
}

// On failure the service's own error is printed and null is returned; every caller turns that into
// exit status 1.
std::unique_ptr<Service> openService(const QString &dir)
{
    auto service = std::make_unique<Service>(dir, projectId);
    if (!service->isOpen()) {
        err() << "velnor-cloud: cannot open the store in " << dir << ": " << service->errorString()
              << Qt::endl;
        return nullptr;
    }
    return service;
}

// Exit codes are 2 for a bad port, 1 when the store cannot open or the port cannot be bound, and 0
// after the event loop ends. An empty port text means 0, so the system picks a free port, and the
// port actually bound is printed.
int serve(const QString &dir, const QString &portText)
{
    bool ok = true;
    // toUInt clears ok on text such as "abc" or "-1"; a number such as 70000 parses but is refused
    // by the range check.
    const uint port = portText.isEmpty() ? 0 : portText.toUInt(&ok);
    if (!ok || port > 65535) {
        err() << "velnor-cloud: invalid port " << portText << Qt::endl;
        return 2;
    }
    // Held until serve returns, so the notifier outlives QCoreApplication::exec.
    const auto stopSignals = quitOnStopSignals();
    // Replies and bodies of a few MiB come and go on many threads: a fixed threshold keeps them in
    // their own mappings, given back when freed, instead of in arenas that only grow.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    auto service = openService(dir);
    if (!service)
        return 1;
    // The front borrows the service by reference; being declared after it, the front is destroyed
    // first, which gives the shutdown order noted at the return.
    velnor::localcloud::HttpFront front(*service);
    if (!front.listen(quint16(port))) {
        err() << "velnor-cloud: cannot listen on 127.0.0.1:" << port << ": " << front.errorString()
              << Qt::endl;
        return 1;
    }
    out() << "listening on 127.0.0.1:" << front.port() << Qt::endl;
    // Blocks until QCoreApplication::quit is called, for example by the stop-signal notifier.
    QCoreApplication::exec();
    return 0; // the front stops first, then the store closes and checkpoints its log
}

// The service's error codes, said for a person at a terminal.
QString plainSignUpError(const QString &message, const QString &email)
{
    // The service's message has the form "CODE : detail", and section keeps what comes before the
    // first " : ", so "EMAIL_EXISTS : taken" yields EMAIL_EXISTS.
    const QString code = message.section(u" : "_s, 0, 0);
    if (code == u"INVALID_EMAIL" || code == u"MISSING_EMAIL")
        return u"'%1' is not a valid e-mail address"_s.arg(email);
    if (code == u"EMAIL_EXISTS")
        return u"an account for %1 already exists"_s.arg(email);
    if (code == u"MISSING_PASSWORD")
        return u"no password: give it on standard input"_s;
    if (code == u"WEAK_PASSWORD")
        return u"the password must be at least 6 characters long"_s;
    // For an unknown code, the text after the first " : " is shown. A message without that
    // separator gives an empty detail, so the whole message is returned.
    const QString detail = message.section(u" : "_s, 1);
    return detail.isEmpty() ? message : detail;
}

// The password is read before the store opens, as one line from standard input. The result is exit
// 0 when the account is created and 1 otherwise.
int addUser(const QString &dir, const QString &email)
{
    std::string line;
    std::getline(std::cin, line);
    QString password = QString::fromStdString(line);
    // Only trailing CR and LF are removed, so "secret\r" from a CRLF file becomes "secret", while
    // spaces stay part of the password.
    while (password.endsWith(u'\r') || password.endsWith(u'\n'))
        password.chop(1);
    auto service = openService(dir);
    if (!service)
        return 1;
    // The account is made through the same request the REST interface would receive, so the
    // service applies its own checks to the e-mail and password.
    velnor::localcloud::Request request;
    request.method = "POST";
    request.path = "/identitytoolkit.googleapis.com/v1/accounts:signUp";
    request.body = QJsonDocument(QJsonObject{{u"email"_s, email}, {u"password"_s, password}})
                       .toJson(QJsonDocument::Compact);
    const auto response = service->handle(request);
    // A body that is not JSON gives an empty object, so the reads below fall back to empty strings
    // instead of failing.
    const QJsonObject reply = QJsonDocument::fromJson(response.body).object();
    if (response.status != 200) {
        err() << "velnor-cloud: "
              << plainSignUpError(reply.value(u"error").toObject().value(u"message").toString(), email)
              << Qt::endl;
        return 1;
    }
    out() << "created " << reply.value(u"email").toString() << " (" << reply.value(u"localId").toString()
          << ")" << Qt::endl;
    return 0;
}

// Exits with 1 when nothing was seeded; a catalogue already in the store is reported, not
// overwritten.
int seed(const QString &dir)
{
    auto service = openService(dir);
    if (!service)
        return 1;
    service->setDemoContent(true); // asked for by name, whatever the environment says
    const auto demo = service->seedDemoContent();
    if (!demo.catalogue) {
        err() << "velnor-cloud: nothing seeded (the store in " << dir
              << " already holds a catalogue, or the demo files could not be written)" << Qt::endl;
        return 1;
    }
    // A seeded catalogue with no student means the demo student already existed, and it keeps its
    // password.
    if (demo.student)
        out() << "demo student: " << demo.student->email << Qt::endl
              << "password: " << demo.student->password << Qt::endl;
    else
        out() << "demo student: kept as it was, with its password" << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Seeding paints pictures and PDFs and needs a GUI application, never a window.
    const bool seeding = argc > 1 && qstrcmp(argv[1], "seed") == 0;
    // The platform is forced only when seeding and only when QT_QPA_PLATFORM is unset, so an
    // explicit choice is respected. It must be set before the QGuiApplication is built, because
    // that is when the platform plugin loads.
    if (seeding && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The command is read from argv directly because the parser needs an application object to
    // exist first.
    std::unique_ptr<QCoreApplication> app = seeding ? std::make_unique<QGuiApplication>(argc, argv)
                                                    : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(u"velnor-cloud"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"The local cloud service of VELNOR.\n\n"
        u"Commands:\n"
        u"  serve [--port N]   serve the REST interface on 127.0.0.1 (port 0: any free port)\n"
        u"  import FILE        load documents from a JSON file\n"
        u"  add-user EMAIL     create an account; the password is read from standard input\n"
        u"  seed               fill an empty catalogue with the demo content and make the demo student\n"
        u"                     when missing (the app does so on start unless VELNOR_DEMO_CONTENT=off)\n\n"_s +
        QString::fromLatin1(velnor::localcloud::Importer::formatHelp));
    parser.addHelpOption();
    parser.addPositionalArgument(u"command"_s, u"serve, import, add-user or seed"_s);
    const QCommandLineOption dataOption(
        u"data"_s, u"Store folder (default: %1)."_s.arg(Service::defaultDataDir()), u"DIR"_s);
    const QCommandLineOption portOption(u"port"_s, u"Port for serve (default 0)."_s, u"N"_s);
    const QCommandLineOption projectOption(
        u"project"_s, u"Project id the service answers for (default %1)."_s.arg(projectId), u"ID"_s);
    parser.addOption(dataOption);
    parser.addOption(portOption);
    parser.addOption(projectOption);
    // process exits the program on --help or on an unknown option, before any command runs.
    parser.process(*app);

    const QStringList args = parser.positionalArguments();
    const QString dir = parser.isSet(dataOption) ? parser.value(dataOption) : Service::defaultDataDir();
    const QString command = args.value(0);
    // Set before any command runs, because openService reads projectId when it makes the Service.
    if (parser.isSet(projectOption))
        projectId = parser.value(projectOption);
    // Each command needs its exact count of positional arguments; anything else falls through to
    // the usage messages and exit code 2.
    if (command == u"serve" && args.size() == 1)
        return serve(dir, parser.value(portOption));
    if (command == u"seed" && args.size() == 1)
        return seed(dir);
    if (command == u"add-user" && args.size() == 2)
        return addUser(dir, args[1]);
    if (command == u"import" && args.size() == 2) {
        QString error;
        // A negative count means failure, with the reason in error; 0 is a successful import of no
        // documents.
        const int count = velnor::localcloud::Importer::importFile(dir, args[1], &error);
        if (count < 0) {
            err() << "velnor-cloud: " << error << Qt::endl;
            return 1;
        }
        out() << "imported " << count << " documents" << Qt::endl;
        return 0;
    }
    static const QHash<QString, QString> usages{{u"serve"_s, u"serve [--port N]"_s},
                                                {u"seed"_s, u"seed"_s},
                                                {u"add-user"_s, u"add-user EMAIL"_s},
                                                {u"import"_s, u"import FILE"_s}};
    // A known command with the wrong arguments gets its one-line usage, an unknown command gets
    // the error followed by the full help, and no command at all gets just the help.
    if (usages.contains(command))
        err() << "velnor-cloud: usage: velnor-cloud " << usages.value(command) << " [--data DIR]" << Qt::endl;
    else if (!command.isEmpty())
        err() << "velnor-cloud: unknown command '" << command << "'" << Qt::endl
              << Qt::endl
              << parser.helpText();
    else
        err() << parser.helpText();
    return 2;
}
