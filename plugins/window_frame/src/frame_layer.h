#pragma once

#include "velnor/plugins/window_frame.h"

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

namespace velnor::frame {

// The Qt side of the window-frame layer: recognises the host's main window and the engine's view
// as they are created, gives the window its custom frame, gates its showing and applies the
// commands posted to it.
class FrameLayer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrameLayer)
public:
    static FrameLayer &instance();

    void configure(unsigned flags) { m_flags = flags; }
    unsigned flags() const { return m_flags; }
    void installWatch();

    QWidget *mainWindow() const { return m_window; }
    QWidget *view() const { return m_view; }

    void setMinSize(QSize size);
    void setMaxSize(QSize size);
    void allowShow(bool allowed) { m_showAllowed = allowed; }
    bool isShowAllowed() const { return m_showAllowed; }
    void setMaximizedCut(int cut) { m_maximizedCut = cut; }
    int maximizedCut() const { return m_maximizedCut; }
    unsigned windowDpi() const;
    // Also while maximised by the layer itself, where no window manager does it.
    bool isMaximized() const;

    void postCommand(const FrameCommand &command);
    void postSystemCommand(int command);
    void startDrag();

    // The event that carries FRAME_COMMAND_MESSAGE.
    static QEvent::Type commandEventType();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FrameLayer() = default;
    void recognise(QWidget *widget);
    void apply(const FrameCommand &command, const QString &caption);
    void applySystemCommand(int command);
    void showGated();
    // Lays out the screen the window is about to appear with; false when the window went meanwhile.
    bool settleFirstScreen();
    bool handleEdgeResize(QWidget *target, QEvent *event);
    bool handleManualDrag(QEvent *event);
    // False on a display whose windows no window manager looks after.
    static bool hasWindowManager();
    // What the window system shows of the window where it has not drawn yet, so its first visible
    // frame is already the finished screen; false where that cannot be set.
    static bool setUndrawnPicture(QWidget *window, const QImage &picture);
    static void clearUndrawnPicture(QWidget *window);

    unsigned m_flags = 0;
    bool m_showAllowed = true;
    int m_maximizedCut = 0;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_view;
    bool m_dragging = false;
    QPoint m_dragOffset;
    QPoint m_lastPress;
    QRect m_manualRestoreGeometry; // where a maximise without a window manager found the window // global, of
                                   // the latest mouse press anywhere in the application
    bool m_cursorOverridden = false;
    bool m_undrawnPictureSet = false;
};

} // namespace velnor::frame
