#pragma once

#include "services.h"

#include "velnor/ui/icon_glyph.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QVBoxLayout;
class QWidget;

namespace velnor::app {

class HomeScreen;

// The state of one HomeScreen: the selected pane, the slides and their read. It builds the screen's
// widgets into the screen and rebuilds the parts that depend on a field after each state update.
class HomeScreenState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomeScreenState)
public:
    using PaneBuilder = std::function<QWidget *()>;
    enum class SlideCase { Loading, Error, Carousel, Empty };

    // The sidebar's width, which the carousel in it fills.
    static constexpr int kSidebarWidth = 240;

    HomeScreenState(HomeScreen *screen, const AppServices &services);
    ~HomeScreenState() override;

    // Runs once, after the constructor and before the first build.
    void setUp();
    void build();

    int selectedIndex() const { return m_selectedIndex; }
    QWidget *currentPane() const { return m_pane; }
    const QStringList &carouselImages() const { return m_carouselImages; }
    SlideCase slideCase() const;

    QCoro::Task<> fetchCarouselAds();

private:
    void setState(const std::function<void()> &change);
    QWidget *buildScreen();
    QWidget *buildSidebar();
    QWidget *buildLogo();
    QWidget *buildMenuItem(char32_t glyph, ui::IconGlyph::Style style, bool selected, const QString &title,
                           std::function<void()> onTap);
    QWidget *buildSignOutButton();
    QWidget *buildSlideArea(SlideCase slideCase);
    QWidget *buildCarouselSlider();
    void showSignOutDialog(QWidget *context);
    QCoro::Task<> signOut();

    HomeScreen *m_screen;
    AppServices m_services;

    // Fields, in the order the screen's data model gives them.
    int m_selectedIndex = 0;
    QStringList m_carouselImages;
    bool m_isLoading = true;
    bool m_hasError = false;
    QList<PaneBuilder> m_pages;

    // What the last build placed.
    QVBoxLayout *m_slideHolder = nullptr;
    QPointer<QWidget> m_slide;
    SlideCase m_shownSlideCase = SlideCase::Loading;
    QVBoxLayout *m_menuHolder = nullptr;
    QVBoxLayout *m_paneHolder = nullptr;
    QPointer<QWidget> m_pane;
    int m_shownPaneIndex = -1;
};

} // namespace velnor::app
