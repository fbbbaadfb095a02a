#include "frame_layer.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace velnor::frame {

// A window manager that follows the EWMH names itself on the root window; without one, nobody acts
// on a request to maximise, so the layer places the window itself.
bool FrameLayer::hasWindowManager()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return true; // not X11: the platform does it
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    static constexpr char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof(name) - 1, name), nullptr);
    if (!atom || atom->atom == XCB_ATOM_NONE) {
        std::free(atom);
        return false;
    }
    xcb_get_property_reply_t *property = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    const bool found = property && xcb_get_property_value_length(property) > 0;
    std::free(property);
    std::free(atom);
    return found;
}

} // namespace velnor::frame
