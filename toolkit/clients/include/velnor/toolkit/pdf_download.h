#pragma once

#include "ui_engine.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace velnor::toolkit {

// One document being fetched by the PDF reader plugin into a private temporary file. The file is
// the plugin's and lives until this object goes: destroying it stops a transfer still running and
// removes the file.
class PdfDownload final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PdfDownload)
public:
    enum class State { Running, Finished, Failed };
    Q_ENUM(State)

    PdfDownload(UiMessengerRef messenger, const QString &url, QObject *parent = nullptr);
    ~PdfDownload() override;

    State state() const { return m_state; }
    // The downloaded file, once finished.
    QString filePath() const { return m_filePath; }
    // The plugin's error code ("not-found", "connection-lost", ...) and message, once failed.
    QString errorCode() const { return m_errorCode; }
    QString errorMessage() const { return m_errorMessage; }
    // The HTTP status of a failed download, or 0.
    int httpStatus() const { return m_httpStatus; }

Q_SIGNALS:
    // total is -1 while the size is not known.
    void progress(qint64 received, qint64 total);
    void finished(const QString &filePath);
    void failed(const QString &code, const QString &message);

private:
    static void receiveProgress(UiMessengerRef messenger, const char *channel, const uint8_t *data,
                                size_t size, UiResponseHandle response, void *userData);

    UiMessengerRef m_messenger;
    qint64 m_id;
    QByteArray m_progressChannel;
    State m_state = State::Running;
    QString m_filePath;
    QString m_errorCode;
    QString m_errorMessage;
    int m_httpStatus = 0;
};

} // namespace velnor::toolkit
