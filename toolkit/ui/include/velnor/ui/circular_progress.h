#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace velnor::ui {

// The indeterminate progress indicator: an arc that spins while it grows and shrinks. It animates
// only while it is visible.
class CircularProgress final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CircularProgress)
public:
    static constexpr qreal defaultSize = 36;
    static constexpr qreal defaultStrokeWidth = 4;

    explicit CircularProgress(QWidget *parent = nullptr);
    CircularProgress(const QColor &color, qreal strokeWidth, QWidget *parent = nullptr);
    ~CircularProgress() override;

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(qreal width);
    bool isAnimating() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color = QColor::fromRgba(0xFF2196F3);
    qreal m_strokeWidth = defaultStrokeWidth;
    QVariantAnimation *m_animation;
    qreal m_phase = 0;
};

} // namespace velnor::ui
