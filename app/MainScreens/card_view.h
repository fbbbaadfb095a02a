#pragma once

#include "MainScreens/card_name_label.h"
#include "services.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace velnor::ui {
class NetworkImage;
}

namespace velnor::app {

// The drawing shared by the department and the course card: a white rounded box with a banner over
// a name, followed on its right by an empty gap so that cards in a row stand apart.
class CardView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardView)
public:
    // Which card the view shows; a view shows another card only of its own kind.
    enum class Kind { Department, Course };
    enum class Outline { Border, Shadow };
    enum class NameAlignment {
        CentredWhenWrapped, // one line stands at the left, wrapped lines are centred
        Left,
    };
    struct Look
    {
        Outline outline = Outline::Border;
        int nameSize = 14;
        NameAlignment nameAlignment = NameAlignment::Left;
    };
    using TapAction = std::function<void(QWidget *view)>;

    static constexpr int Gap = 16;
    static constexpr int RowBoxWidth = 140;
    static constexpr int BannerHeight = 100;
    static constexpr qreal Radius = 12;
    static constexpr qreal BorderWidth = 1.5;

    CardView(Kind kind, const AppServices &services, const QString &bannerImageUrl, const QString &name,
             Look look, TapAction onTap, QWidget *parent = nullptr);
    ~CardView() override;

    Kind kind() const { return m_kind; }
    // Shows another card in this view: its banner, name, look and tap.
    void setContent(const QString &bannerImageUrl, const QString &name, Look look, TapAction onTap);

    // The box, without the gap on its right.
    QRectF boxRect() const;
    ui::NetworkImage *banner() const { return m_banner; }
    CardNameLabel *nameLabel() const { return m_name; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void placeChildren();

    Kind m_kind;
    Look m_look;
    TapAction m_onTap;
    ui::NetworkImage *m_banner;
    CardNameLabel *m_name;
    bool m_pressed = false;
};

} // namespace velnor::app
