/*
 * Starts the app. It checks that every compiled-in cloud option has a value, initialises the cloud
 * app, creates the shared clients, sets up one notification channel and asks for notification
 * permission if it is not already allowed. It then registers the window setup and runs the app
 * with AuthWrapper as home. Each step runs inside one coroutine, and every awaited task finishes
 * before the next step starts. The shared services live in a function-local static that is handed
 * to AuthWrapper.
 */
#include "Authentication/AuthWrapper.h"
#include "NotificationController.h"
#include "Reusable_Widget/WindowsTitleBar.h"
#include "cloud_options.h"

#include "velnor/toolkit/app.h"
#include "velnor/toolkit/auth_client.h"
#include "velnor/toolkit/binding.h"
#include "velnor/toolkit/cloud_app.h"
#include "velnor/toolkit/document_db.h"
#include "velnor/toolkit/entry_point.h"
#include "velnor/toolkit/link_launcher.h"
#include "velnor/toolkit/notifications.h"
#include "velnor/toolkit/pdf_reader_client.h"
#include "velnor/toolkit/window_frame.h"
#include "velnor/ui/image_loader.h"

#include <QFontDatabase>
#include <QThreadPool>
#include <QVBoxLayout>

#include <stdexcept>

namespace velnor::app {

namespace {

AppServices &services()
{
    // Constructed on the first call; its members keep their defaults until createServices fills
    // them.
    static AppServices services;
    return services;
}

// The clients every screen shares, made once the cloud app is ready.
void createServices()
{
    const UiMessengerRef messenger = toolkit::Binding::ensureInitialized().messenger();
    AppServices &shared = services();
    // Each client is given the binding's messenger.
    shared.auth = new toolkit::AuthClient(messenger);
    shared.db = new toolkit::DocumentDb(messenger);
    shared.images = ui::ImageLoader::defaultInstance();
    shared.pdfReader = new toolkit::PdfReaderClient(messenger);
    shared.links = new toolkit::LinkLauncher(messenger);
}

void onWindowReady()
{
    const auto &frame = toolkit::WindowFrame::instance();
    // Setting the same minimum and starting size opens the window at 900 by 600 and stops it from
    // shrinking below that.
    frame.setMinSize(QSize(900, 600));
    frame.setSize(QSize(900, 600));
    frame.setAlignmentCenter();
    frame.setCaption(windowCaption());
    frame.show();
    // The spinner draws no text, so the system's font configuration is still unread; read it on
    // another thread while the window appears, instead of before the first page's text.
    QThreadPool::globalInstance()->start([] { (void)QFontDatabase::families(); });
}

} // namespace

class MyApp final : public toolkit::App
{
public:
    toolkit::AppConfig build() const override
    {
        toolkit::AppConfig config;
        // MyApp only exists once createServices has run, so the home built from this config
        // receives filled services.
        config.home = [] { return new AuthWrapper(services()); };
        config.debugShowCheckedModeBanner = false;
        return config;
    }
};

QCoro::Task<> main()
{
    toolkit::Binding::ensureInitialized();

    // An empty option stops start-up, with the option's key in the message, before any cloud call
    // is made.
    for (const auto &option : cloudProjectOptions()) {
        if (option.second.isEmpty())
            throw std::runtime_error("the cloud project option " + option.first.toStdString() +
                                     " has no value");
    }
    toolkit::CloudApp cloudApp(toolkit::Binding::ensureInitialized().messenger());
    auto initialization = cloudApp.initializeDefault(cloudOptions());
    co_await std::move(initialization);
    // This runs only after the cloud initialisation has completed.
    createServices();

    toolkit::NotificationChannel basic;
    basic.channelKey = QStringLiteral("basic_channel");
    basic.channelName = QStringLiteral("Basic Notifications");
    basic.channelDescription = QStringLiteral("Notification channel for basic tests");
    basic.channelGroupKey = QStringLiteral("basic_channel_group");
    basic.importance = toolkit::NotificationImportance::High;
    basic.defaultColor = QColor::fromRgba(0xFF9D50DD);
    basic.ledColor = QColor::fromRgba(0xFFFFFFFF);
    basic.playSound = true;
    basic.enableVibration = true;
    const QList<toolkit::NotificationChannel> channels{basic};
    auto initialize = toolkit::Notifications::initialize(QString(), channels, true);
    co_await std::move(initialize);

    auto allowedQuery = toolkit::Notifications::isNotificationAllowed();
    const bool allowed = co_await std::move(allowedQuery);
    if (!allowed) {
        // Not awaited: the answer is not used and must not hold up the start.
        [[maybe_unused]] auto request = toolkit::Notifications::requestPermissionToSendNotifications();
    }

    // onWindowReady is registered here, not called; it runs when the frame reports that the window
    // is ready.
    toolkit::WindowFrame::instance().onWindowReady(&onWindowReady);

    // Being static, the app object lives to the end of the process, beyond this coroutine's frame.
    static const MyApp app;
    toolkit::runApp(app);
}

} // namespace velnor::app

VELNOR_APP_ENTRY_POINT(velnor::app::main)
