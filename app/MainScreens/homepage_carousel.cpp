/*
 * Loads the pictures for the home screen's sidebar carousel from the document database and builds
 * the carousel widget from them. fetchCarouselAds reads every document of the "Carousel Ads"
 * collection and collects one address per document. When it resumes, it stores either the
 * addresses or an error flag through setState, and it clears the loading flag in both cases.
 * buildCarouselSlider turns the stored addresses into slides.
 */
#include "Reusable_Widget/app_logo.h"
#include "carousel_ad_slide.h"
#include "home_screen_state.h"
#include "homepage.h"

#include "RedirectedPages/catalogue_fields.h"

#include "velnor/toolkit/console_line.h"
#include "velnor/toolkit/document_db.h"
#include "velnor/ui/image_carousel.h"

#include <QWidget>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velnor::app {

QCoro::Task<> HomeScreenState::fetchCarouselAds()
{
    // The guarded pointer is taken before the first suspension, because the state may be destroyed
    // while the read is pending and the check after the try block must be able to tell.
    QPointer<HomeScreenState> self(this);
    toolkit::DocumentDb *db = m_services.db;
    QStringList images;
    QString failure;
    try {
        // A missing client takes the same path as a failed read, so the screen ends in the error
        // state instead of staying in loading.
        if (!db)
            throw std::runtime_error("no document database client");
        const toolkit::CollectionReference collection = db->collection(u"Carousel Ads"_s);
        auto read = collection.get();
        const toolkit::QuerySnapshot snapshot = co_await std::move(read);
        // A picture that is missing, or not text, is the placeholder: one odd document is one odd
        // slide, not a carousel lost. An empty text stays as it is.
        for (const toolkit::DocumentSnapshot &doc : snapshot.docs)
            images << catalogueText(doc.fields, u"image"_s).value_or(logoUrl());
    } catch (const std::exception &error) {
        // failure doubles as the outcome flag tested after the try block.
        failure = QString::fromUtf8(error.what());
        toolkit::printLine(u"Error fetching carousel ads: "_s + failure);
    }
    if (!self)
        co_return; // the home screen has gone: nothing to update
    if (failure.isEmpty()) {
        // The new list replaces any earlier one in the same change that clears loading.
        setState([&] {
            m_carouselImages = images;
            m_isLoading = false;
        });
    } else {
        // On failure the earlier address list is left as it was; only the error and loading flags
        // change.
        setState([&] {
            m_hasError = true;
            m_isLoading = false;
        });
    }
}

QWidget *HomeScreenState::buildCarouselSlider()
{
    QList<ui::CarouselSlide *> slides;
    // Each stored address becomes one slide given m_screen; an empty list gives a carousel with no
    // slides.
    for (const QString &address : std::as_const(m_carouselImages))
        slides << new CarouselAdSlide(address, m_services.images, m_screen);

    ui::ImageCarousel::Options options;
    options.height = 150;
    options.viewportFraction = 0.8;
    options.initialPage = 0;
    options.enableInfiniteScroll = true;
    options.reverse = false;
    options.scrollDirection = Qt::Horizontal;
    options.pageSnapping = true;
    options.autoPlay = true;
    options.autoPlayInterval = 3s;
    options.autoPlayAnimationDuration = 800ms;
    options.autoPlayCurve = ui::ImageCarousel::fastOutSlowIn();
    options.pauseAutoPlayOnTouch = true;
    options.enlargeCenterPage = true;
    options.enlargeFactor = 0.3;
    options.centerSlides = true;
    options.padEnds = true;
    auto *carousel = new ui::ImageCarousel(slides, options);
    // The carousel is exactly as wide as the sidebar.
    carousel->setFixedWidth(kSidebarWidth);
    carousel->setAccessibleName(u"Promotional images"_s);
    return carousel;
}

} // namespace velnor::app
