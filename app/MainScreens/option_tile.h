#pragma once

#include <QAbstractButton>
#include <QColor>

namespace velnor::app {

// A link tile of the support page: a white rounded box with a soft shadow holding the tile's icon,
// its title and a chevron. The widget reaches past the box by the room its shadow needs.
class OptionTile final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OptionTile)
public:
    // Room around the box for the shadow: the sides, and the 10 above and below the tile.
    static constexpr int SideRoom = 6;
    static constexpr int Space = 10;
    static constexpr qreal Radius = 16;

    // Takes the icon over.
    OptionTile(const QString &title, QWidget *icon, QWidget *parent = nullptr);
    ~OptionTile() override;

    QRectF boxRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace velnor::app
