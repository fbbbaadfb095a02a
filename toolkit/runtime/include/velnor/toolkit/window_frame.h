#pragma once

#include <QSize>
#include <QSizeF>
#include <QString>

#include <functional>

struct WindowFrameApi;

namespace velnor::toolkit {

// The application's side of the window-frame layer: operations on the main window. When the host
// offers no layer (a test without a host), every operation does nothing.
class WindowFrame final
{
public:
    // The layer of this process, found once at run time.
    static WindowFrame &instance();

    bool isAvailable() const { return m_api != nullptr; }

    // Runs callback once after the next frame, right after allowing the window to be shown.
    void onWindowReady(std::function<void()> callback);

    void setMinSize(QSize size) const;
    void setSize(QSize size) const;
    void setAlignmentCenter() const;
    void setCaption(const QString &caption) const;
    void show() const;

    bool isMaximized() const;
    bool isVisible() const;
    void minimize() const;
    void maximize() const;
    void restore() const;
    void maximizeOrRestore() const;
    void close() const;
    void startDrag() const;
    void setMaximizedCut(int cut) const;

    unsigned dpi() const;
    double captionHeight() const;
    QSizeF captionButtonSize() const;

private:
    WindowFrame();
    const WindowFrameApi *m_api = nullptr;
};

} // namespace velnor::toolkit
