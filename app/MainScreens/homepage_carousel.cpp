#include "home_screen_state.h"
#include "homepage.h"

#include "velnor/toolkit/binding.h"
#include "velnor/toolkit/document_db.h"
#include "velnor/ui/image_loader.h"
#include "velnor/ui/network_image.h"

#include <QHBoxLayout>
#include <QTextStream>
#include <QUrl>
#include <QWidget>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace velnor::app {

QString placeholderSlideUrl()
{
    const QString path = toolkit::Binding::isAttached()
                             ? toolkit::Binding::ensureInitialized().assetPath(u"assets/logo.png"_s)
                             : u"assets/logo.png"_s;
    return QUrl::fromLocalFile(path).toString();
}

QCoro::Task<> HomeScreenState::fetchCarouselAds()
{
    QPointer<HomeScreenState> self(this);
    toolkit::DocumentDb *db = m_services.db;
    QStringList images;
    QString failure;
    try {
        if (!db)
            throw std::runtime_error("no document database client");
        const toolkit::CollectionReference collection = db->collection(u"Carousel Ads"_s);
        auto read = collection.get();
        const toolkit::QuerySnapshot snapshot = co_await std::move(read);
        for (const toolkit::DocumentSnapshot &doc : snapshot.docs) {
            const auto image = doc.fields.constFind(u"image"_s);
            if (image == doc.fields.cend() || image->isNull())
                images << placeholderSlideUrl();
            else if (image->isString())
                images << image->toString(); // an empty text too, as it is
            else
                throw std::runtime_error("the field image holds no text");
        }
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
        QTextStream(stdout) << u"Error fetching carousel ads: "_s << failure << Qt::endl;
    }
    if (!self)
        co_return; // the home screen has gone: nothing to update
    if (failure.isEmpty()) {
        setState([&] {
            m_carouselImages = images;
            m_isLoading = false;
        });
    } else {
        setState([&] {
            m_hasError = true;
            m_isLoading = false;
        });
    }
}

// Until the sliding carousel comes, the first slide stands still in the carousel's place.
QWidget *HomeScreenState::buildSlideShow()
{
    auto *slider = new QWidget;
    slider->setFixedSize(240, 150);
    auto *row = new QHBoxLayout(slider);
    row->setContentsMargins(24 + 10, 0, 24 + 10, 0);
    auto *slide = new ui::NetworkImage(m_services.images);
    slide->setObjectName(u"slide"_s);
    slide->setFit(ui::NetworkImage::Fit::Cover);
    slide->setCornerRadius(15);
    slide->setUrl(QUrl(m_carouselImages.value(0)));
    row->addWidget(slide);
    return slider;
}

} // namespace velnor::app
