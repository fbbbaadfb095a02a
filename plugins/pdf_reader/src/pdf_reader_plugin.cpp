/*
 * Hosts PdfReaderChannel. One PdfReader per registrar maps caller-chosen ids to DocumentDownload
 * objects, and each one answers its own download call later. Release erases an entry, and
 * destroying that object cancels a running transfer and removes its folder. All downloads share
 * one network manager, made on first use.
 */
#include "velnor/plugins/pdf_reader.h"

#include "document_download.h"
#include "document_folders.h"

#include "velnor/engine/method_channel.h"

#include <QCborMap>
#include <QNetworkAccessManager>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using velnor::engine::MethodCall;
using velnor::engine::MethodResult;
using velnor::plugins::detail::DocumentDownload;

class PdfReader final
{
public:
    explicit PdfReader(UiMessengerRef messenger)
        : m_messenger(messenger), m_channel(messenger, u"PdfReaderChannel"_s)
    {
        m_channel.setMethodCallHandler(
            [this](const MethodCall &call, const MethodResult &result) { handle(call, result); });
        // Folders left by killed processes are swept once, when the plugin registers.
        velnor::plugins::detail::removeAbandonedDocumentFolders();
    }
    ~PdfReader()
    {
        // The downloads go before the network they use.
        m_downloads.clear();
    }

private:
    void handle(const MethodCall &call, const MethodResult &result)
    {
        const QCborMap args = call.arguments.toMap();
        const QCborValue id = args.value(u"id"_s);
        if (call.method == u"download"_s) {
            download(id, args.value(u"url"_s), result);
        } else if (call.method == u"release"_s) {
            if (id.isInteger())
                m_downloads.erase(id.toInteger());
            result.success();
        } else {
            result.notImplemented(call.method);
        }
    }

    void download(const QCborValue &id, const QCborValue &address, const MethodResult &result)
    {
        // An entry stays after its download ends, whether it succeeded or failed, until release
        // erases it, so its id stays taken.
        if (!id.isInteger() || m_downloads.count(id.toInteger()) || !address.isString()) {
            result.error(u"invalid-argument"_s, u"A download needs a new integer id and a url."_s);
            return;
        }
        const QUrl url(address.toString());
        if (!DocumentDownload::isSupported(url)) {
            result.error(u"unsupported-address"_s,
                         u"\"%1\" is not an http, https or file address."_s.arg(address.toString()));
            return;
        }
        if (!m_network)
            m_network = std::make_unique<QNetworkAccessManager>();
        // Example: a download with id 7 sends its progress on "PdfReaderChannel/progress/7".
        const QByteArray progressChannel = "PdfReaderChannel/progress/" + QByteArray::number(id.toInteger());
        // The result moves into the download, which answers it when the download ends. That can
        // happen inside the constructor, when the folder cannot be made or a file address fails.
        m_downloads[id.toInteger()] = std::make_unique<DocumentDownload>(
            m_network.get(), url, velnor::engine::EventSink(m_messenger, progressChannel), result);
    }

    UiMessengerRef m_messenger;
    velnor::engine::MethodChannel m_channel;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::map<qint64, std::unique_ptr<DocumentDownload>> m_downloads;
};

} // namespace

void PdfReaderPluginRegisterWithRegistrar(UiPluginRegistrarRef registrar)
{
    auto *plugin = new PdfReader(UiPluginRegistrarMessenger(registrar));
    // The plugin, and with it every download, is deleted when the registrar is destroyed.
    UiPluginRegistrarOnDestroy(
        registrar, [](void *data) { delete static_cast<PdfReader *>(data); }, plugin);
}
