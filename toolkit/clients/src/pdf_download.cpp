/*
 * Runs one document download through the PDF reader plugin and reports it through Qt signals. Each
 * download takes a process-wide id, which names both the download call and a message channel on
 * which the plugin sends progress. The constructor installs the progress handler before asking for
 * the download. The destructor removes the handler and asks the plugin to release the id. The
 * state leaves Running once, on the download reply, and later progress and replies are ignored.
 */
#include "velnor/toolkit/pdf_download.h"

#include "velnor/engine/codec.h"
#include "velnor/engine/method_channel.h"

#include <QCborMap>
#include <QPointer>

#include <atomic>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace velnor::toolkit {

namespace {

const QString kChannel = u"PdfReaderChannel"_s;

qint64 nextDownloadId()
{
    // Atomic so that ids stay distinct across threads. Ids start at 1.
    static std::atomic<qint64> next{1};
    return next++;
}

} // namespace

PdfDownload::PdfDownload(UiMessengerRef messenger, const QString &url, QObject *parent)
    : QObject(parent), m_messenger(messenger), m_id(nextDownloadId()),
      m_progressChannel("PdfReaderChannel/progress/" + QByteArray::number(m_id))
{
    // Registered before the download request, so progress sent for this id has a handler waiting.
    UiMessengerSetHandler(m_messenger, m_progressChannel.constData(), &PdfDownload::receiveProgress, this);
    const engine::MethodChannel channel(m_messenger, kChannel);
    channel.invokeMethod(
        u"download"_s, QCborMap{{u"id"_s, m_id}, {u"url"_s, url}},
        [self = QPointer<PdfDownload>(this)](const engine::Reply &reply) {
            if (!self || self->m_state != State::Running)
                return;
            if (const auto *error = std::get_if<engine::MethodError>(&reply)) {
                self->m_state = State::Failed;
                self->m_errorCode = error->code;
                self->m_errorMessage = error->message;
                // A reply without a status reads as 0.
                self->m_httpStatus = int(error->details.toMap().value(u"status"_s).toInteger());
                std::fprintf(stderr, "%s.download failed: %s: %s\n", qUtf8Printable(kChannel),
                             qUtf8Printable(error->code), qUtf8Printable(error->message));
                Q_EMIT self->failed(self->m_errorCode, self->m_errorMessage);
                return;
            }
            self->m_state = State::Finished;
            // On success the reply names the downloaded file under "path"; if that key is missing
            // the path is empty.
            self->m_filePath = std::get<QCborValue>(reply).toMap().value(u"path"_s).toString();
            Q_EMIT self->finished(self->m_filePath);
        });
}

PdfDownload::~PdfDownload()
{
    // Removed first, so the plugin cannot reach receiveProgress through a dangling userData.
    UiMessengerSetHandler(m_messenger, m_progressChannel.constData(), nullptr, nullptr);
    const engine::MethodChannel channel(m_messenger, kChannel);
    // The release reply is ignored, since this object is being destroyed.
    channel.invokeMethod(u"release"_s, QCborMap{{u"id"_s, m_id}}, [](const engine::Reply &) {});
}

void PdfDownload::receiveProgress(UiMessengerRef messenger, const char *, const uint8_t *data, size_t size,
                                  UiResponseHandle response, void *userData)
{
    // Answered with an empty response before any early return, so no progress message goes
    // unanswered.
    UiMessengerSendResponse(messenger, response, nullptr, 0);
    auto *self = static_cast<PdfDownload *>(userData);
    const engine::Reply event =
        engine::decodeReply(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const auto *value = std::get_if<QCborValue>(&event);
    if (!value || self->m_state != State::Running)
        return;
    const QCborMap map = value->toMap();
    // A missing total reads as -1, meaning unknown size, and a missing received count reads as 0.
    Q_EMIT self->progress(map.value(u"received"_s).toInteger(), map.value(u"total"_s).toInteger(-1));
}

} // namespace velnor::toolkit
