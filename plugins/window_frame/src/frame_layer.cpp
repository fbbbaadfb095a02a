#include "frame_layer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace velnor::frame {

namespace {

constexpr int kResizeBorder = 6;

class CommandEvent final : public QEvent
{
public:
    CommandEvent(int systemCommand, FrameCommand command, QString caption)
        : QEvent(FrameLayer::commandEventType()), systemCommand(systemCommand), command(command),
          caption(std::move(caption))
    {}
    int systemCommand; // 0 for a FRAME_COMMAND_MESSAGE
    FrameCommand command;
    QString caption;
};

// From the point inside the window, not from the global one: the window's idea of its own place on
// the screen can lag behind a window manager that has just placed it.
Qt::Edges edgesAt(const QWidget *window, QPoint p)
{
    Qt::Edges edges;
    if (p.x() < kResizeBorder)
        edges |= Qt::LeftEdge;
    if (p.x() >= window->width() - kResizeBorder)
        edges |= Qt::RightEdge;
    if (p.y() < kResizeBorder)
        edges |= Qt::TopEdge;
    if (p.y() >= window->height() - kResizeBorder)
        edges |= Qt::BottomEdge;
    return edges;
}

Qt::CursorShape cursorFor(Qt::Edges edges)
{
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        return Qt::SizeFDiagCursor;
    if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        return Qt::SizeBDiagCursor;
    if (edges & (Qt::LeftEdge | Qt::RightEdge))
        return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

} // namespace

FrameLayer &FrameLayer::instance()
{
    static FrameLayer *layer = new FrameLayer; // lives as long as the process
    return *layer;
}

QEvent::Type FrameLayer::commandEventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void FrameLayer::installWatch()
{
    if (qApp)
        qApp->installEventFilter(this);
}

void FrameLayer::recognise(QWidget *widget)
{
    m_window = widget;
    if (m_flags & FRAME_CUSTOM)
        widget->setWindowFlag(Qt::FramelessWindowHint, true);
    if (m_flags & FRAME_START_HIDDEN) {
        m_showAllowed = false;
        widget->setAttribute(Qt::WA_DontShowOnScreen, true);
    }
}

unsigned FrameLayer::windowDpi() const
{
    const QScreen *screen = m_window ? m_window->screen() : QGuiApplication::primaryScreen();
    const qreal ratio =
        m_window ? m_window->devicePixelRatioF() : (screen ? screen->devicePixelRatio() : 1.0);
    return unsigned(qRound(96.0 * ratio));
}

bool FrameLayer::isMaximized() const
{
    return m_window && (m_window->isMaximized() || m_manualRestoreGeometry.isValid());
}

void FrameLayer::setMinSize(QSize size)
{
    if (m_window)
        m_window->setMinimumSize(size);
}

void FrameLayer::setMaxSize(QSize size)
{
    if (m_window)
        m_window->setMaximumSize(size);
}

void FrameLayer::postCommand(const FrameCommand &command)
{
    if (!m_window)
        return;
    const QString caption = command.caption ? QString::fromUtf8(command.caption) : QString();
    FrameCommand copy = command;
    copy.caption = nullptr;
    QCoreApplication::postEvent(m_window, new CommandEvent(0, copy, caption));
}

void FrameLayer::postSystemCommand(int command)
{
    if (m_window)
        QCoreApplication::postEvent(m_window, new CommandEvent(command, {}, {}));
}

void FrameLayer::startDrag()
{
    if (!m_window || !m_window->windowHandle())
        return;
    if (m_window->windowHandle()->startSystemMove())
        return;
    // No window manager to move it: follow the pointer until the button is released.
    // The drag may start a little after the press: keep the window where the press grabbed it.
    m_dragging = true;
    m_dragOffset = m_lastPress - m_window->frameGeometry().topLeft();
    m_window->move(QCursor::pos() - m_dragOffset);
}

void FrameLayer::apply(const FrameCommand &command, const QString &caption)
{
    QWidget *w = m_window;
    switch (command.kind) {
    case FRAME_SET_POSITION: {
        if (!(command.flags & FRAME_POS_NO_SIZE))
            w->resize(command.width, command.height);
        if (command.flags & FRAME_POS_CENTER) {
            QScreen *screen = w->screen();
            if (const QWindow *handle = w->windowHandle())
                screen = handle->screen();
            const QRect area = screen ? screen->availableGeometry() : QRect();
            QRect frame = w->frameGeometry();
            frame.moveCenter(area.center());
            w->move(frame.topLeft());
        } else if (!(command.flags & FRAME_POS_NO_MOVE)) {
            w->move(command.x, command.y);
        }
        if (command.flags & FRAME_POS_SHOW)
            showGated();
        break;
    }
    case FRAME_SET_CAPTION:
        w->setWindowTitle(caption);
        break;
    case FRAME_REFRESH_VIEW:
        if (m_view)
            m_view->update();
        break;
    default:
        break;
    }
}

bool FrameLayer::settleFirstScreen()
{
    // Pages added while the window was off screen show themselves from a queued call: let them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QWidget *w = m_window;
    if (!w)
        return false;
    // Lay everything out as showing the window would, twice: a widget whose height follows its
    // width (wrapping text) only gets its height once the first pass has given it its width.
    for (int round = 0; round < 2; ++round) {
        for (QWidget *child : w->findChildren<QWidget *>())
            child->updateGeometry();
        // Each pass may ask the layouts of the widgets it resized for one more.
        for (int pass = 0; pass < 4; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // Between appearing and its first paint the window would show nothing drawn: the window
    // system shows this picture of the finished screen there instead.
    const qreal ratio = w->devicePixelRatioF();
    QImage picture(w->size() * ratio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    w->render(&picture);
    m_undrawnPictureSet = setUndrawnPicture(w, picture);
    return true;
}

void FrameLayer::showGated()
{
    if (!m_showAllowed)
        return;
    QWidget *w = m_window;
    if (w->testAttribute(Qt::WA_DontShowOnScreen)) {
        if (!settleFirstScreen())
            return;
        // A show asked for while the gate was closed left the window "visible" off screen.
        if (w->isVisible())
            w->hide();
        w->setAttribute(Qt::WA_DontShowOnScreen, false);
    }
    w->show();
}

void FrameLayer::applySystemCommand(int command)
{
    QWidget *w = m_window;
    switch (command) {
    case FRAME_SC_MINIMIZE:
        w->showMinimized();
        break;
    case FRAME_SC_MAXIMIZE: {
        const QRect normal = w->geometry();
        w->showMaximized();
        if (!hasWindowManager()) {
            m_manualRestoreGeometry = normal;
            if (const QScreen *screen = w->screen())
                w->setGeometry(screen->availableGeometry());
        }
        break;
    }
    case FRAME_SC_RESTORE:
        w->showNormal();
        if (m_manualRestoreGeometry.isValid())
            w->setGeometry(std::exchange(m_manualRestoreGeometry, QRect()));
        break;
    case FRAME_SC_CLOSE:
        w->close();
        break;
    default:
        break;
    }
}

bool FrameLayer::handleEdgeResize(QWidget *target, QEvent *event)
{
    if (!m_window || !(m_flags & FRAME_CUSTOM) || isMaximized() || target->window() != m_window)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const Qt::Edges edges = edgesAt(m_window, target->mapTo(m_window, mouse->position().toPoint()));
    if (event->type() == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
        if (edges && !m_cursorOverridden) {
            QGuiApplication::setOverrideCursor(cursorFor(edges));
            m_cursorOverridden = true;
        } else if (edges && m_cursorOverridden) {
            QGuiApplication::changeOverrideCursor(cursorFor(edges));
        } else if (!edges && m_cursorOverridden) {
            QGuiApplication::restoreOverrideCursor();
            m_cursorOverridden = false;
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && edges &&
        m_window->windowHandle()) {
        return m_window->windowHandle()->startSystemResize(edges);
    }
    return false;
}

bool FrameLayer::handleManualDrag(QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton)) {
        m_window->move(mouse->globalPosition().toPoint() - m_dragOffset);
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        m_dragging = false;
        return true;
    }
    return false;
}

bool FrameLayer::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::WinIdChange || type == QEvent::Polish) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->isWindow() && !m_window &&
            widget->objectName() == QLatin1String(HOST_WINDOW_CLASS)) {
            recognise(widget);
        }
    } else if (type == QEvent::ChildAdded && watched == m_window) {
        auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child());
        if (child && child->objectName() == QLatin1String("UiEngineView"))
            m_view = child;
    } else if (type == commandEventType() && watched == m_window) {
        const auto *command = static_cast<CommandEvent *>(event);
        if (command->systemCommand)
            applySystemCommand(command->systemCommand);
        else
            apply(command->command, command->caption);
        return true;
    } else if (type == QEvent::Expose && m_undrawnPictureSet && m_window &&
               watched == m_window->windowHandle()) {
        // The window paints itself as this event is handled; after that the picture has done its part.
        m_undrawnPictureSet = false;
        QTimer::singleShot(0, this, [this] {
            if (m_window)
                clearUndrawnPicture(m_window);
        });
    } else if (type == QEvent::MouseMove || type == QEvent::MouseButtonPress ||
               type == QEvent::MouseButtonRelease) {
        if (m_dragging && m_window)
            return handleManualDrag(event);
        if (type == QEvent::MouseButtonPress)
            m_lastPress = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        if (auto *widget = qobject_cast<QWidget *>(watched))
            return handleEdgeResize(widget, event);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velnor::frame
