#pragma once

#include <QColor>
#include <QMarginsF>
#include <QWidget>

namespace velnor::app {

// The white rounded box with a soft shadow that the subject, note and topic cards draw. The whole box
// is the tap target, by mouse or, once focused, by Enter or Space; the card is named for screen
// readers by its title.
class TappableCard : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TappableCard)
public:
    struct Look
    {
        qreal radius = 10;
        QColor shadowColor;
        qreal shadowBlur = 0;
        qreal shadowSpread = 0;
        QPointF shadowOffset;
        // Room left empty below the box, inside the card's place.
        int marginBelow = 0;
        // The shadow falls beyond the card's place in a lazy view, into the gaps around it, instead
        // of being cut at the place's edges.
        bool shadowBeyondPlace = false;
    };

    ~TappableCard() override;

    // The box, without the room below it.
    QRectF boxRect() const;
    // The room around the box the card takes for its shadow beyond its place (none unless asked).
    QMargins shadowRoom() const { return m_shadowRoom; }

protected:
    TappableCard(const QString &title, const Look &look, QWidget *parent);

    virtual void onTap() = 0;

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Look m_look;
    QMargins m_shadowRoom;
    bool m_pressed = false;
};

} // namespace velnor::app
