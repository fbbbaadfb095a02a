#pragma once

#include "velnor/ui/modal_barrier.h"
#include <QColor>
#include <QImage>
#include <QPointer>

class QTimer;

namespace velnor::ui {

namespace detail {
class BusyBackdrop;
}

// Covers its parent widget while an operation runs: tints it, shows a loading animation in its centre
// and takes every click and key in it. The blur reaches beyond the covered area over the whole window
// (title bar included), which stays usable: clicks outside the area go through. The blur works on a
// downscaled snapshot of the window, taken when the overlay appears and when the window is resized;
// call refreshBackdrop() after changing what lies beneath.
class BusyOverlay final : public ModalBarrier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusyOverlay)
public:
    static constexpr qreal defaultBlurSigma = 5;

    // Takes ownership of `animation`. The overlay starts hidden; show() it while busy.
    BusyOverlay(QWidget *area, QWidget *animation, const QColor &tint, qreal blurSigma = defaultBlurSigma);
    ~BusyOverlay() override;

    QWidget *animation() const { return m_animation; }
    QColor tint() const { return m_tint; }
    void refreshBackdrop();

    // Gaussian blur with clamped edges; exposed for the snapshot code and its tests.
    static QImage gaussianBlur(const QImage &image, qreal sigma);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeBackdrop();
    void drawBlurred(QPainter &painter, const QRect &targetInWindow, const QRect &target) const;

    friend class detail::BusyBackdrop;

    QWidget *m_animation;
    QColor m_tint;
    qreal m_sigma;
    QImage m_blurred;     // the window behind the overlay, downscaled and blurred
    QSize m_snapshotSize; // the window's size when the snapshot was taken
    QPointer<QWidget> m_backdrop;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focusBefore;
    QTimer *m_refreshTimer;
    bool m_capturing = false;
};

} // namespace velnor::ui
