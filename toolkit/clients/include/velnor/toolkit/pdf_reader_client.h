#pragma once

#include "velnor/toolkit/pdf_download.h"

#include "ui_engine.h"

#include <memory>

namespace velnor::toolkit {

// The application's side of the PDF reader plugin: it has documents fetched for the viewer, so the
// application itself opens no network connection for them.
class PdfReaderClient final
{
public:
    explicit PdfReaderClient(UiMessengerRef messenger) : m_messenger(messenger) {}

    // Starts fetching an http://, https:// or file:// address. Events arrive on the UI thread.
    std::unique_ptr<PdfDownload> download(const QString &url) const
    {
        return std::make_unique<PdfDownload>(m_messenger, url);
    }

private:
    UiMessengerRef m_messenger;
};

} // namespace velnor::toolkit
