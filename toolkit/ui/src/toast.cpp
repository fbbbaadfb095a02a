/*
 * Transient notifications stacked at the top centre of a window: each toast slides in from the
 * left edge, waits for its display duration, then slides back out and closes, which deletes it.
 * Toasts are direct children of the window and are ordered by a process-wide sequence number;
 * relayout stacks them top-down in that order and runs on creation, on window resize and after a
 * toast is deleted. The slide and the stay share one animation timeline, so leaving is the slide
 * run backwards.
 */
#include "velnor/ui/toast.h"

#include "velnor/ui/icon_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPauseAnimation>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace velnor::ui {
namespace {

constexpr int maxWidth = 400;
constexpr int windowMargin = 16;
constexpr int topMargin = 16;
constexpr int spacing = 10;

// Numbers increase across all windows, so stacking follows creation order with the oldest toast on
// top.
quint64 nextSequence()
{
    static quint64 sequence = 0;
    return ++sequence;
}

// A kind outside the switch gives an invalid colour.
QColor kindColor(ToastKind kind)
{
    switch (kind) {
    case ToastKind::Success:
        return QColor::fromRgba(0xFF4CAF50);
    case ToastKind::Error:
        return QColor::fromRgba(0xFFF44336);
    case ToastKind::Warning:
        return QColor::fromRgba(0xFFFF9800);
    }
    return {};
}

char32_t kindGlyph(ToastKind kind)
{
    switch (kind) {
    case ToastKind::Success:
        return IconGlyph::CircleCheck;
    case ToastKind::Error:
        return IconGlyph::CircleXmark;
    case ToastKind::Warning:
        return IconGlyph::TriangleExclamation;
    }
    return IconGlyph::CircleCheck;
}

} // namespace

Toast *Toast::show(QWidget *anyWidgetInWindow, const ToastOptions &options)
{
    // No widget means no window to show in, so nothing is made.
    if (!anyWidgetInWindow)
        return nullptr;
    // The toast parents itself to the top-level window and deletes itself when it closes.
    return new Toast(anyWidgetInWindow->window(), options);
}

Toast::Toast(QWidget *window, const ToastOptions &options)
    : QWidget(window), m_options(options), m_slide(new QVariantAnimation(this)),
      m_stay(new QPauseAnimation(int(qMax<qint64>(0, options.displayDuration.count())), this)),
      m_sequence(nextSequence())
{
    // Closing the toast also deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    // Lets the toast restack itself when the window is resized.
    window->installEventFilter(this);
    m_slide->setStartValue(0.0);
    m_slide->setEndValue(1.0);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    // Negative durations are raised: the stay to 0 ms and the slide to 1 ms.
    m_slide->setDuration(int(qMax<qint64>(1, options.slideDuration.count())));
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_slideProgress = value.toReal();
        updatePosition();
    });
    // The slide finishes twice: forward it starts the stay, backward (leaving) it closes the
    // toast.
    connect(m_slide, &QVariantAnimation::finished, this, [this] {
        if (m_leaving) {
            close();
            return;
        }
        m_stay->start();
    });
    // The stay is a pause on the animation timeline, not a timer: the whole show keeps one clock.
    connect(m_stay, &QPauseAnimation::finished, this, &Toast::startLeaving);
    // relayout gives the toast its size and resting y; with progress 0 it starts just off the
    // window's left edge.
    relayout(window);
    QWidget::show();
    raise();
    m_slide->start();
}

Toast::~Toast()
{
    // Close the gap this toast leaves, once it is really gone.
    if (QWidget *window = parentWidget())
        QTimer::singleShot(0, window, [w = QPointer<QWidget>(window)] {
            // The pointer guards against the window being deleted before the deferred restack
            // runs.
            if (w)
                relayout(w);
        });
}

void Toast::build()
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    // The icon is aligned to the top so it stays beside the title when the text wraps.
    if (m_options.showIcon) {
        auto *icon = new IconLabel(kindGlyph(m_options.kind), IconGlyph::Style::Solid, 24,
                                   kindColor(m_options.kind), this);
        row->addWidget(icon, 0, Qt::AlignTop);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *title = new QLabel(m_options.title, this);
    title->setObjectName(u"toastTitle"_s);
    title->setWordWrap(true);
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = title->font();
    titleFont.setPixelSize(16);
    titleFont.setWeight(QFont::Bold);
    title->setFont(titleFont);
    auto *description = new QLabel(m_options.description, this);
    description->setObjectName(u"toastDescription"_s);
    description->setWordWrap(true);
    description->setTextFormat(Qt::PlainText);
    QFont descriptionFont = description->font();
    descriptionFont.setPixelSize(14);
    description->setFont(descriptionFont);
    // The title is drawn at a darker shade of the same colour than the description.
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(0xDD000000));
    title->setPalette(pal);
    pal.setColor(QPalette::WindowText, QColor::fromRgba(0x8A000000));
    description->setPalette(pal);
    texts->addWidget(title);
    texts->addWidget(description);
    row->addLayout(texts, 1);
}

QPoint Toast::restingPosition() const
{
    const QWidget *window = parentWidget();
    // Centred horizontally; the height comes from relayout.
    const int x = window ? (window->width() - width()) / 2 : 0;
    return {x, m_restingY};
}

void Toast::updatePosition()
{
    const QPoint rest = restingPosition();
    const int hiddenX = -width();
    // With a window of 800 and a toast of 400 the resting x is 200, so at progress 0.5 the toast
    // is at -400 + 600 × 0.5 = -100.
    move(int(hiddenX + (rest.x() - hiddenX) * m_slideProgress), rest.y());
}

void Toast::startLeaving()
{
    // Marks the backward run so the finished handler closes the toast instead of starting the stay
    // again.
    m_leaving = true;
    m_slide->setDirection(QAbstractAnimation::Backward);
    m_slide->setEasingCurve(QEasingCurve::InCubic);
    m_slide->start();
}

void Toast::relayout(QWidget *window)
{
    // Direct children only, so toasts in nested widgets are not stacked here.
    QList<Toast *> toasts = window->findChildren<Toast *>(Qt::FindDirectChildrenOnly);
    std::sort(toasts.begin(), toasts.end(), [](Toast *a, Toast *b) { return a->m_sequence < b->m_sequence; });
    int y = topMargin;
    // A 300 px window gives 268 px toasts, a 1000 px window gives 400 px, and a 100 px window
    // still gives 120 px.
    const int width = qMax(120, qMin(maxWidth, window->width() - 2 * windowMargin));
    for (Toast *toast : std::as_const(toasts)) {
        // heightForWidth gives wrapped labels their real height; sizeHint is used when the layout
        // reports none.
        toast->resize(width, toast->heightForWidth(width) > 0 ? toast->heightForWidth(width)
                                                              : toast->sizeHint().height());
        toast->m_restingY = y;
        toast->updatePosition();
        // Each toast sits 10 px below the one before it.
        y += toast->height() + spacing;
    }
}

bool Toast::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        relayout(parentWidget());
    return QWidget::eventFilter(watched, event);
}

void Toast::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1 px outline on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);
    p.fillPath(path, Qt::white);
    p.setPen(QPen(QColor::fromRgba(0x1F000000), 1));
    p.drawPath(path);
    // The kind's colour as a bar along the leading edge.
    p.setClipPath(path);
    // The clip makes the bar follow the rounded corners.
    p.fillRect(QRectF(0, 0, 5, height()), kindColor(m_options.kind));
}

} // namespace velnor::ui
