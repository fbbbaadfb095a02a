#pragma once

namespace velnor::toolkit {
class AuthClient;
class DocumentDb;
class PdfReaderClient;
class LinkLauncher;
} // namespace velnor::toolkit

namespace velnor::ui {
class ImageLoader;
}

namespace velnor::app {

// The services every screen works with, made once by main and handed down to each screen.
struct AppServices
{
    toolkit::AuthClient *auth = nullptr;
    toolkit::DocumentDb *db = nullptr;
    ui::ImageLoader *images = nullptr;
    toolkit::PdfReaderClient *pdfReader = nullptr;
    toolkit::LinkLauncher *links = nullptr;
};

} // namespace velnor::app
