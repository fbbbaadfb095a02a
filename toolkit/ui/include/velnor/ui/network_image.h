#pragma once

#include "velnor/ui/image_loader.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace velnor::ui {

// Shows the picture at a web address, fetched through an ImageLoader. While the picture loads, and
// after it could not be had, the widget draws nothing at all.
class NetworkImage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetworkImage)
public:
    enum class Fit {
        Cover,     // fills the box, aspect kept, the overflow cut off
        Contain,   // fits inside the box, aspect kept
        Fill,      // stretched to the box
        ScaleDown, // as Contain, but never larger than the picture itself
    };
    Q_ENUM(Fit)
    enum class State { Empty, Loading, Ready, Failed };
    Q_ENUM(State)
    enum Corner { TopLeft = 0x1, TopRight = 0x2, BottomLeft = 0x4, BottomRight = 0x8 };
    Q_DECLARE_FLAGS(Corners, Corner)
    static constexpr Corners TopCorners = Corners(TopLeft) | TopRight;
    static constexpr Corners AllCorners = Corners(TopLeft) | TopRight | BottomLeft | BottomRight;

    explicit NetworkImage(ImageLoader *loader, QWidget *parent = nullptr);
    ~NetworkImage() override;

    ImageLoader *loader() const { return m_loader; }
    void setLoader(ImageLoader *loader);

    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url);
    void setUrl(const QString &address) { setUrl(QUrl(address)); }

    Fit fit() const { return m_fit; }
    void setFit(Fit fit);

    // Rounds the given corners of the drawn area; radius 0 clips nothing but the widget's rectangle.
    void setCornerRadius(qreal radius, Corners corners = AllCorners);
    qreal cornerRadius() const { return m_radius; }
    Corners roundedCorners() const { return m_corners; }

    State state() const { return m_state; }
    QImage image() const { return m_image; }
    QString errorString() const { return m_error; }

    // Where a picture of imageSize lands in box under fit; for Cover it may overhang the box.
    static QRectF fittedRect(const QSizeF &imageSize, const QRectF &box, Fit fit);

Q_SIGNALS:
    void stateChanged(velnor::ui::NetworkImage::State state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void load();
    void setState(State state);

    QPointer<ImageLoader> m_loader;
    QUrl m_url;
    Fit m_fit = Fit::ScaleDown;
    qreal m_radius = 0;
    Corners m_corners = AllCorners;
    State m_state = State::Empty;
    QImage m_image;
    QString m_error;
    quint64 m_generation = 0;
    QPixmap m_scaled; // m_image at the size last drawn
};

Q_DECLARE_OPERATORS_FOR_FLAGS(NetworkImage::Corners)

} // namespace velnor::ui
