/*
 * Connects the application to the window-frame layer that the host program exports. The layer's
 * function table is looked up once by symbol name and kept on the heap. When none is found m_api
 * stays null, and each operation does nothing or returns a fixed default. Size, position, caption
 * and show requests go out as FrameCommand records through post_command. Minimise, maximise,
 * restore and close go out as system commands, and startDrag as a call over the engine's
 * WindowFrameChannel.
 */
#include "velnor/toolkit/window_frame.h"

#include "velnor/engine/method_channel.h"
#include "velnor/plugins/window_frame.h"
#include "velnor/toolkit/binding.h"

#include <memory>

namespace velnor::toolkit {

namespace detail {
// The address of a symbol the host program exports, or null (window_frame_lookup_*.cpp).
void *findHostSymbol(const char *name);
} // namespace detail

namespace {

std::unique_ptr<WindowFrameApi> lookUpApi()
{
    // The host exports the layer's entry point; the application only finds it at run time.
    using Entry = WindowFrameApi (*)();
    auto entry = reinterpret_cast<Entry>(detail::findHostSymbol("window_frame_api"));
    if (!entry)
        return nullptr;
    // The entry returns the table by value; the heap copy outlives this call.
    return std::make_unique<WindowFrameApi>(entry());
}

void post(const WindowFrameApi *api, FrameCommand command)
{
    // post_command gets the address of this function's own copy of the command, which is valid
    // until post returns.
    if (api)
        api->window->post_command(&command);
}

} // namespace

WindowFrame &WindowFrame::instance()
{
    static WindowFrame frame;
    return frame;
}

WindowFrame::WindowFrame()
{
    // A function-local static, so the symbol search runs once per process and the table lasts
    // until exit.
    static const std::unique_ptr<WindowFrameApi> api = lookUpApi();
    m_api = api.get();
}

void WindowFrame::onWindowReady(std::function<void()> callback)
{
    // Captures this, which is the process-lifetime object from instance().
    Binding::ensureInitialized().addPostFrameCallback([this, callback = std::move(callback)] {
        // Showing is allowed only once a frame has been produced, and before the callback runs.
        if (m_api)
            m_api->window->allow_show(true);
        callback();
    });
}

void WindowFrame::setMinSize(QSize size) const
{
    if (m_api)
        m_api->window->set_min_size(size.width(), size.height());
}

void WindowFrame::setSize(QSize size) const
{
    // Resize only: NO_MOVE keeps the window where it is, so only the width and height fields
    // matter.
    post(m_api,
         FrameCommand{FRAME_SET_POSITION, FRAME_POS_NO_MOVE, 0, 0, size.width(), size.height(), nullptr});
}

void WindowFrame::setAlignmentCenter() const
{
    post(m_api, FrameCommand{FRAME_SET_POSITION, FRAME_POS_CENTER | FRAME_POS_NO_SIZE, 0, 0, 0, 0, nullptr});
}

void WindowFrame::setCaption(const QString &caption) const
{
    // utf8 has to outlive post, because the command holds only a pointer to its data.
    const QByteArray utf8 = caption.toUtf8();
    post(m_api, FrameCommand{FRAME_SET_CAPTION, 0, 0, 0, 0, 0, utf8.constData()});
}

void WindowFrame::show() const
{
    // Two commands in order: show without moving or resizing, then refresh the view.
    post(m_api, FrameCommand{FRAME_SET_POSITION, FRAME_POS_SHOW | FRAME_POS_NO_MOVE | FRAME_POS_NO_SIZE, 0, 0,
                             0, 0, nullptr});
    post(m_api, FrameCommand{FRAME_REFRESH_VIEW, 0, 0, 0, 0, 0, nullptr});
}

bool WindowFrame::isMaximized() const
{
    return m_api && m_api->window->is_maximized();
}

bool WindowFrame::isVisible() const
{
    return m_api && m_api->window->is_visible();
}

void WindowFrame::minimize() const
{
    if (m_api)
        m_api->window->post_system_command(FRAME_SC_MINIMIZE);
}

void WindowFrame::maximize() const
{
    if (m_api)
        m_api->window->post_system_command(FRAME_SC_MAXIMIZE);
}

void WindowFrame::restore() const
{
    if (m_api)
        m_api->window->post_system_command(FRAME_SC_RESTORE);
}

void WindowFrame::maximizeOrRestore() const
{
    // Without a layer isMaximized is false and maximize then does nothing.
    if (isMaximized())
        restore();
    else
        maximize();
}

void WindowFrame::close() const
{
    if (m_api)
        m_api->window->post_system_command(FRAME_SC_CLOSE);
}

void WindowFrame::startDrag() const
{
    // Needs both a layer and an attached engine; the drag request goes to the host over the
    // engine's channel, not through the layer table.
    if (!m_api || !Binding::isAttached())
        return;
    const engine::MethodChannel channel(Binding::ensureInitialized().messenger(),
                                        QStringLiteral("WindowFrameChannel"));
    // The reply is discarded by the empty callback.
    channel.invokeMethod(QStringLiteral("startDrag"), {}, [](engine::Reply) {});
}

void WindowFrame::setMaximizedCut(int cut) const
{
    if (m_api)
        m_api->window->set_maximized_cut(cut);
}

unsigned WindowFrame::dpi() const
{
    // Without a layer the DPI is 96, the usual logical 1:1 value.
    return m_api ? m_api->window->window_dpi() : 96u;
}

double WindowFrame::captionHeight() const
{
    // Without a layer the caption height is 31 and the buttons are 46 × 30.
    return m_api ? m_api->window->caption_height() : 31.0;
}

QSizeF WindowFrame::captionButtonSize() const
{
    if (!m_api)
        return QSizeF(46.0, 30.0);
    return QSizeF(m_api->window->caption_button_width(), m_api->window->caption_button_height());
}

} // namespace velnor::toolkit
