/*
 * Serves the get, list, query, add and set calls on DocumentDbChannel against the database of the
 * default App. serve decodes the CBOR arguments through ChannelCodec and awaits the database, then
 * captures the result in a closure; building the CBOR answer and sending it, or sending a failure,
 * is left to SerialWorker. A document travels as a map of id, path, exists and fields, with
 * references made relative to the endpoints' documents root. The channel is owned by the registrar
 * and deleted on destroy.
 */
#include "velnor/plugins/document_db.h"

#include "velnor/engine/method_channel.h"
#include "velnor/values/channel_codec.h"
#include "velnor/values/serial_worker.h"

#include <velnor/cloud/app.h>
#include <velnor/cloud/error.h>

#include <QCborArray>
#include <QCborMap>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

using velnor::cloud::App;
using velnor::cloud::Document;
using velnor::engine::MethodCall;
using velnor::engine::MethodResult;
using velnor::values::ChannelCodec;

const QCborMap kFirestoreDetails{{u"service"_s, u"firestore"_s}};

velnor::cloud::Error invalidArgument(const QString &message)
{
    return velnor::cloud::Error(velnor::cloud::Error::Service::Firestore, u"invalid-argument"_s, message);
}

// exists is always true here; a path with no document is answered through absentDocument instead.
QCborMap documentValue(const Document &document, const QString &root)
{
    return QCborMap{{u"id"_s, document.id},
                    {u"path"_s, document.path},
                    {u"exists"_s, true},
                    {u"fields"_s, ChannelCodec(root).encodeFields(document.fields)}};
}

QCborArray documentList(const QList<Document> &documents, const QString &root)
{
    QCborArray list;
    for (const Document &document : documents)
        list.append(documentValue(document, root));
    return list;
}

// Throws invalidArgument when decoding fails, so serve's catch turns the failure into an
// invalid-argument answer.
velnor::cloud::Value::Map fieldsArgument(const QCborMap &args, const QString &root)
{
    auto fields = ChannelCodec(root).decodeFields(args.value(u"fields"_s));
    if (!fields)
        throw invalidArgument(u"The fields hold a value the database cannot store."_s);
    return *fields;
}

// The answer for a path that holds no document.
QCborMap absentDocument(const QString &path)
{
    // The id is the last path segment, so "courses/c1" gives "c1"; a path without a slash gives
    // the whole path.
    return QCborMap{{u"id"_s, path.section(u'/', -1)},
                    {u"path"_s, path},
                    {u"exists"_s, false},
                    {u"fields"_s, QCborValue(nullptr)}};
}

void refuseWithoutApp(const MethodResult &result)
{
    result.error(u"no-app"_s, u"No cloud app has been initialised; call initializeApp first."_s,
                 QCborMap{{u"service"_s, u"core"_s}});
}

// Builds and sends the answer on the background thread: encoding thousands of documents never holds up
// the UI thread, and answers leave in the order they were made.
auto answerOffThread(MethodResult result, std::function<QCborValue()> build)
{
    // The closure runs on the worker, so build must own the data it encodes rather than refer to
    // serve's locals.
    return velnor::values::SerialWorker::run([result, build = std::move(build)] { result.success(build()); });
}

auto failOffThread(MethodResult result, velnor::cloud::Error error)
{
    return velnor::values::SerialWorker::run(
        [result, error] { result.error(error.code(), error.message(), kFirestoreDetails); });
}

// Runs one request against the default app's database and answers it once.
QCoro::Task<> serve(MethodCall call, MethodResult result)
{
    // With no app, the refusal is sent straight from this thread, not through the worker.
    App *app = App::defaultApp();
    if (!app) {
        refuseWithoutApp(result);
        co_return;
    }
    auto &db = app->firestore();
    const QString root = app->endpoints().documentsRoot();
    const QCborMap args = call.arguments.toMap();
    const QString path = args.value(u"path"_s).toString();
    // Each branch moves its results into this closure, so large lists are encoded only later, on
    // the worker.
    std::function<QCborValue()> answer;
    std::optional<velnor::cloud::Error> failure;
    try {
        if (call.method == u"get"_s) {
            std::optional<Document> document = co_await db.getDocument(path);
            answer = [document = std::move(document), root, path] {
                return document ? documentValue(*document, root) : absentDocument(path);
            };
        } else if (call.method == u"list"_s) {
            QList<Document> documents = co_await db.listDocuments(path);
            answer = [documents = std::move(documents), root] { return documentList(documents, root); };
        } else if (call.method == u"query"_s) {
            // The value is decoded before awaiting, so a bad value fails without a call to the
            // database.
            const auto value = ChannelCodec(root).decode(args.value(u"value"_s));
            if (!value)
                throw invalidArgument(u"The query's value cannot be compared by the database."_s);
            const QString field = args.value(u"field"_s).toString();
            QList<Document> documents = co_await db.runQuery(path, field, *value);
            answer = [documents = std::move(documents), root] { return documentList(documents, root); };
        } else if (call.method == u"add"_s) {
            const velnor::cloud::Value::Map fields = fieldsArgument(args, root);
            Document document = co_await db.addDocument(path, fields);
            answer = [document = std::move(document), root] { return documentValue(document, root); };
        } else if (call.method == u"set"_s) {
            const velnor::cloud::Value::Map fields = fieldsArgument(args, root);
            co_await db.setDocument(path, fields);
            // set answers with an undefined CBOR value and no document.
            answer = [] { return QCborValue(); };
        } else {
            // An unknown method is answered at once and never reaches the worker.
            result.notImplemented(call.method);
            co_return;
        }
    } catch (const velnor::cloud::Error &error) {
        failure = error;
    }
    // The failure is stored and answered after the try block because C++ does not allow co_await
    // inside a catch handler.
    if (failure)
        co_await failOffThread(result, *failure);
    else
        co_await answerOffThread(result, std::move(answer));
}

} // namespace

void DocumentDbPluginRegisterWithRegistrar(UiPluginRegistrarRef registrar)
{
    auto *channel =
        new velnor::engine::MethodChannel(UiPluginRegistrarMessenger(registrar), u"DocumentDbChannel"_s);
    // The task returned by serve is dropped, but it still runs and answers through result.
    channel->setMethodCallHandler([](const MethodCall &call, MethodResult result) { serve(call, result); });
    UiPluginRegistrarOnDestroy(
        registrar, [](void *data) { delete static_cast<velnor::engine::MethodChannel *>(data); }, channel);
}
