/*
 * Shows a modal alert over a whole top-level window: a translucent barrier with a white rounded
 * panel in its centre that holds an animated picture of the kind, a title, optional text and one
 * or two buttons. open() builds the dialog over the anchor's window and shows it; showEvent raises
 * it, places the panel, remembers the widget that had the focus and takes the focus itself. An
 * event filter on the window keeps the barrier the window's size. The confirm button, the cancel
 * button, Enter and a click on the barrier all end in finish(), which acts only once.
 */
#include "velnor/ui/alert_dialog.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace velnor::ui {

namespace {

constexpr int PictureHeight = 150;
constexpr qreal PanelRadius = 15;
constexpr int WindowMargin = 16;
const QColor BarrierColor(0, 0, 0, 128);
const QColor ConfirmKindColor(0xFFFF9800);
const QColor SuccessKindColor(0xFF4CAF50);
const QColor DefaultCancelColor(0xFF9E9E9E);

// Strokes the first `fraction` of path, so a mark appears to draw itself.
void strokePartial(QPainter &painter, const QPainterPath &path, qreal fraction)
{
    // A fraction of zero or less draws nothing; one above 1 is clamped, so the whole path is
    // drawn.
    if (fraction <= 0)
        return;
    // The visible part is drawn as a polyline of 65 points spaced evenly along its length; at
    // fraction 0.5 on a path 6 long, the points lie at lengths 3·i/64 for i from 0 to 64.
    constexpr int Steps = 64;
    const qreal length = path.length() * qMin<qreal>(fraction, 1);
    QPolygonF points;
    points.reserve(Steps + 1);
    for (int i = 0; i <= Steps; ++i)
        points << path.pointAtPercent(path.percentAtLength(length * i / Steps));
    painter.drawPolyline(points);
}

// The kind's picture: a ring that closes, then a question mark or a check mark drawn inside it.
class KindPicture final : public QWidget
{
public:
    // The animation runs once from 0 to 1 over a second, easing out, and each new value repaints
    // the picture.
    KindPicture(AlertDialog::Kind kind, QWidget *parent) : QWidget(parent), m_kind(kind)
    {
        setFixedHeight(PictureHeight);
        m_animation.setStartValue(0.0);
        m_animation.setEndValue(1.0);
        m_animation.setDuration(1000);
        m_animation.setEasingCurve(QEasingCurve::OutCubic);
        QObject::connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_progress = v.toReal();
            update();
        });
    }

protected:
    void showEvent(QShowEvent *) override
    {
        // The animation starts only on the first show; once progress has left 0, showing the
        // widget again does not replay it.
        if (m_animation.state() == QAbstractAnimation::Stopped && m_progress == 0)
            m_animation.start();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Drawing uses units whose origin is the centre and whose unit is 38% of the smaller side,
        // so the ring of radius 1 fits with room to spare and the pen width of 0.09 scales with
        // it.
        const qreal radius = qMin(width(), height()) * 0.38;
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(radius, radius);
        const QColor color = m_kind == AlertDialog::Kind::Success ? SuccessKindColor : ConfirmKindColor;
        painter.setPen(QPen(color, 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

        QPainterPath ring;
        ring.moveTo(0, -1);
        ring.arcTo(QRectF(-1, -1, 2, 2), 90, -360);
        // The ring uses the first half of the progress: at 0.25 it is half drawn, and at 0.5 it is
        // closed.
        strokePartial(painter, ring, m_progress * 2);

        // The mark uses the second half: progress 0.75 gives 0.5, while any progress below 0.5 is
        // negative and draws nothing.
        const qreal markProgress = (m_progress - 0.5) * 2;
        QPainterPath mark;
        if (m_kind == AlertDialog::Kind::Success) {
            mark.moveTo(-0.45, 0.02);
            mark.lineTo(-0.12, 0.34);
            mark.lineTo(0.48, -0.3);
        } else {
            mark.moveTo(-0.3, -0.3);
            mark.arcTo(QRectF(-0.3, -0.6, 0.6, 0.6), 180, -225);
            mark.quadTo(0, -0.08, 0, 0.15);
        }
        strokePartial(painter, mark, markProgress);
        // The question mark's dot appears only once its curve has been drawn in full.
        if (m_kind == AlertDialog::Kind::Confirm && markProgress >= 1) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawEllipse(QPointF(0, 0.42), 0.07, 0.07);
        }
    }

private:
    AlertDialog::Kind m_kind;
    QVariantAnimation m_animation;
    qreal m_progress = 0;
};

// An invalid background gives a transparent button that stays transparent when pressed; a valid
// one is drawn 115% darker while pressed.
QString buttonStyle(const QColor &background, const QColor &text)
{
    const QString fill = background.isValid() ? background.name(QColor::HexArgb) : u"transparent"_s;
    const QString pressed = background.isValid() ? background.darker(115).name(QColor::HexArgb) : fill;
    return u"QPushButton { background: %1; color: %2; border: none; border-radius: 15px;"
           " font-size: 18px; font-weight: 600; padding: 10px 12px; }"
           " QPushButton:pressed { background: %3; }"_s.arg(fill, text.name(QColor::HexArgb), pressed);
}

} // namespace

AlertDialog *AlertDialog::open(QWidget *anchor, Options options)
{
    // Without an anchor, no dialog is made and null is returned.
    if (!anchor)
        return nullptr;
    // The parent is the anchor's top-level window, so the barrier covers the whole window and not
    // just the anchor.
    auto *dialog = new AlertDialog(anchor->window(), std::move(options));
    dialog->show();
    return dialog;
}

AlertDialog::AlertDialog(QWidget *window, Options options)
    : ModalBarrier(window), m_options(std::move(options))
{
    // A page's style sheet must not paint over the white panel; the buttons carry their own sheets.
    setStyleSheet(u"QWidget { background: transparent; }"_s);
    buildPanel();
    if (window) {
        setGeometry(window->rect());
        // Through eventFilter(), this keeps the barrier the window's size whenever the window is
        // resized.
        window->installEventFilter(this);
    }
}

AlertDialog::~AlertDialog() = default;

QString AlertDialog::defaultTitle(Kind kind)
{
    return kind == Kind::Success ? u"Success"_s : u"Are You Sure?"_s;
}

void AlertDialog::buildPanel()
{
    m_panel = new QWidget(this);
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(20, 0, 20, 20);
    column->setSpacing(8);
    column->addWidget(new KindPicture(m_options.kind, m_panel));

    auto *title = new QLabel(m_options.title.isEmpty() ? defaultTitle(m_options.kind) : m_options.title);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setStyleSheet(u"color: #000000; font-size: 22px; font-weight: 700;"_s);
    column->addWidget(title);

    if (!m_options.text.isEmpty()) {
        auto *text = new QLabel(m_options.text);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        text->setStyleSheet(u"color: #000000; font-size: 16px;"_s);
        column->addWidget(text);
    }
    column->addSpacing(12);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // The cancel button exists only when it has text or an onCancel action; without either,
    // m_cancel stays null and only the confirm button is shown.
    if (!m_options.cancelText.isEmpty() || m_options.onCancel) {
        m_cancel = new QPushButton(m_options.cancelText.isEmpty() ? u"Cancel"_s : m_options.cancelText);
        const QColor color = m_options.cancelColor.isValid() ? m_options.cancelColor : DefaultCancelColor;
        m_cancel->setStyleSheet(buttonStyle(QColor(), color));
        connect(m_cancel, &QPushButton::clicked, this, &AlertDialog::cancel);
        buttons->addWidget(m_cancel, 1);
    }
    m_confirm = new QPushButton(m_options.confirmText.isEmpty() ? u"Okay"_s : m_options.confirmText);
    const QColor kindColor = m_options.kind == Kind::Success ? SuccessKindColor : QColor(0xFF2196F3);
    m_confirm->setStyleSheet(
        buttonStyle(m_options.confirmColor.isValid() ? m_options.confirmColor : kindColor, Qt::white));
    connect(m_confirm, &QPushButton::clicked, this, &AlertDialog::confirm);
    buttons->addWidget(m_confirm, 1);
    // The null check skips a cancel button that was never made.
    for (QPushButton *button : {m_cancel, m_confirm}) {
        if (button) {
            // Focus stays on the dialog so the Enter key always reaches it.
            button->setFocusPolicy(Qt::NoFocus);
            button->setCursor(Qt::PointingHandCursor);
        }
    }
    column->addLayout(buttons);
}

QRect AlertDialog::panelGeometry() const
{
    return m_panel->geometry();
}

void AlertDialog::placePanel()
{
    int panelWidth = m_options.width > 0 ? m_options.width : DefaultWidth;
    panelWidth = qMax(panelWidth, MinimumWidth);
    // The width comes from the options or DefaultWidth, then shrinks to the window's width less a
    // 16-pixel margin on each side, but never below MinimumWidth. In a 300-pixel window that
    // leaves at most 268 pixels.
    panelWidth = qMax(MinimumWidth, qMin(panelWidth, width() - 2 * WindowMargin));
    QLayout *layout = m_panel->layout();
    // The height is measured at the chosen width, so labels that wrap get the lines they need.
    const int panelHeight =
        layout->hasHeightForWidth() ? layout->totalHeightForWidth(panelWidth) : layout->sizeHint().height();
    m_panel->setGeometry((width() - panelWidth) / 2, (height() - panelHeight) / 2, panelWidth, panelHeight);
}

void AlertDialog::confirm()
{
    finish(Result::Confirmed);
}

void AlertDialog::cancel()
{
    finish(Result::Cancelled);
}

void AlertDialog::dismiss()
{
    finish(Result::Dismissed);
}

void AlertDialog::finish(Result result)
{
    // Only the first call acts; later clicks, Enter presses or calls do nothing.
    if (m_finished)
        return;
    m_finished = true;
    hide();
    // Focus goes back to the widget that had it before the dialog appeared, if that widget still
    // exists.
    if (m_previousFocus)
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    // The action may open another dialog or replace the page; run it last, from a copy.
    std::function<void()> action;
    if (result == Result::Confirmed)
        action = m_options.onConfirm;
    else if (result == Result::Cancelled)
        action = m_options.onCancel;
    // finished is emitted before the action runs, and deletion is deferred, so the object is still
    // alive while the action runs.
    Q_EMIT finished(result);
    deleteLater();
    if (action)
        action();
}

bool AlertDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The window's resize is handled here because the barrier is the window's child and must cover
    // it entirely.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return ModalBarrier::eventFilter(watched, event);
}

void AlertDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), BarrierColor);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // The white panel is painted here, behind the panel widget, which the style sheet leaves
    // transparent.
    painter.drawRoundedRect(QRectF(m_panel->geometry()), PanelRadius, PanelRadius);
}

void AlertDialog::resizeEvent(QResizeEvent *)
{
    placePanel();
}

void AlertDialog::showEvent(QShowEvent *)
{
    raise();
    placePanel();
    QWidget *focused = window()->focusWidget();
    // A focus widget already inside the dialog is not remembered, so that finish() does not hand
    // the focus back to the dialog's own children.
    if (focused != this && !isAncestorOf(focused))
        m_previousFocus = focused;
    setFocus(Qt::OtherFocusReason);
}

void AlertDialog::pressed(QPoint position)
{
    // A double click counts as a press too, so on the barrier it dismisses once.
    m_pressOnBarrier = !m_panel->geometry().contains(position);
}

void AlertDialog::released(QPoint position, Qt::MouseButton button)
{
    const bool onBarrier = !m_panel->geometry().contains(position);
    // The dialog is dismissed only when the press and the release both fall on the barrier, with
    // the left button, and the options allow it; a press inside the panel that is dragged out does
    // not dismiss it.
    if (m_pressOnBarrier && onBarrier && m_options.dismissible && button == Qt::LeftButton)
        dismiss();
    m_pressOnBarrier = false;
}

void AlertDialog::keyReleased(int key)
{
    // Return and Enter confirm; no other key has any effect here.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        confirm();
}

} // namespace velnor::ui
