/*
 * A short-lived message bar along the bottom of a window. show replaces any visible bar in that
 * window with a new one made as a direct child of the window. A timer hides and deletes the bar
 * after its duration. An event filter on the window keeps it across the bottom strip and raised
 * above children added later.
 */
#include "velnor/ui/snack_bar.h"

#include "velnor/ui/elided_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace velnor::ui {
namespace {

constexpr QRgb background = 0xFF323232;
constexpr int horizontalPadding = 16;
constexpr int textPixelSize = 14;

} // namespace

SnackBar *SnackBar::current(const QWidget *anyWidgetInWindow)
{
    if (!anyWidgetInWindow)
        return nullptr;
    // Only direct children of the window are searched, which is where show creates bars.
    const QList<SnackBar *> shown =
        anyWidgetInWindow->window()->findChildren<SnackBar *>(Qt::FindDirectChildrenOnly);
    for (SnackBar *bar : shown) {
        // Hidden bars, such as replaced ones still waiting for deletion, are skipped.
        if (!bar->testAttribute(Qt::WA_WState_Hidden))
            return bar;
    }
    return nullptr;
}

SnackBar *SnackBar::show(QWidget *anyWidgetInWindow, const QString &text, std::chrono::milliseconds duration)
{
    if (!anyWidgetInWindow)
        return nullptr;
    if (SnackBar *old = current(anyWidgetInWindow)) {
        // Hiding first stops current() from finding the old bar before deleteLater runs.
        old->hide();
        old->deleteLater();
    }
    return new SnackBar(anyWidgetInWindow->window(), text, duration);
}

SnackBar::SnackBar(QWidget *window, const QString &text, std::chrono::milliseconds duration)
    : QWidget(window), m_text(text), m_duration(duration), m_label(new ElidedLabel(text, this))
{
    setObjectName(u"snackBar"_s);
    setAccessibleName(text);
    m_label->setObjectName(u"snackBarText"_s);
    QFont font = m_label->font();
    font.setPixelSize(textPixelSize);
    m_label->setFont(font);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(palette);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    row->addWidget(m_label);

    window->installEventFilter(this);
    place();
    QWidget::show();
    raise();
    // The bar deletes itself when the time is up, so the pointer show returns is valid only until
    // then.
    QTimer::singleShot(duration, this, [this] {
        hide();
        deleteLater();
    });
}

SnackBar::~SnackBar() = default;

QString SnackBar::text() const
{
    return m_text;
}

void SnackBar::place()
{
    const QWidget *window = parentWidget();
    // Full window width, with the top at the window height minus Height.
    setGeometry(0, window->height() - Height, window->width(), Height);
}

void SnackBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(background));
}

bool SnackBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            place();
        else if (event->type() == QEvent::ChildAdded)
            QTimer::singleShot(0, this, [this] { raise(); }); // stay above pages added later
    }
    // Events go on through the base class, so the filter never swallows any.
    return QWidget::eventFilter(watched, event);
}

} // namespace velnor::ui
