#include "frame_layer.h"

#include <QGuiApplication>
#include <QImage>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace velnor::frame {

namespace {

xcb_connection_t *x11Connection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Whether the server takes a window of this depth's pixels as QImage lays out 32-bit pixels.
bool takesImageBytes(xcb_connection_t *connection, uint8_t depth)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    if ((depth != 24 && depth != 32) || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == depth)
            return formats.data->bits_per_pixel == 32;
    }
    return false;
}

} // namespace

// A window manager that follows the EWMH names itself on the root window; without one, nobody acts
// on a request to maximise, so the layer places the window itself.
bool FrameLayer::hasWindowManager()
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return true; // not X11: the platform does it
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    static constexpr char kCheckAtom[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof(kCheckAtom) - 1, kCheckAtom), nullptr);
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

bool FrameLayer::setUndrawnPicture(QWidget *window, const QImage &picture)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || picture.isNull())
        return false;
    const auto id = xcb_window_t(window->winId());
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    const uint8_t depth = geometry ? geometry->depth : 0;
    std::free(geometry);
    if (!takesImageBytes(connection, depth))
        return false;
    const QImage image =
        picture.convertToFormat(depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);

    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    xcb_create_pixmap(connection, depth, pixmap, id, uint16_t(image.width()), uint16_t(image.height()));
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, pixmap, 0, nullptr);
    // In bands that fit the server's largest request.
    const auto line = uint32_t(image.bytesPerLine());
    const uint32_t limit = xcb_get_maximum_request_length(connection) * 4 - 64;
    const int rows = int(std::max<uint32_t>(1, limit / line));
    for (int y = 0; y < image.height(); y += rows) {
        const int band = std::min(rows, image.height() - y);
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(image.width()),
                      uint16_t(band), 0, int16_t(y), 0, depth, uint32_t(band) * line, image.constScanLine(y));
    }
    xcb_free_gc(connection, gc);
    const uint32_t background = pixmap;
    xcb_change_window_attributes(connection, id, XCB_CW_BACK_PIXMAP, &background);
    xcb_free_pixmap(connection, pixmap); // the window holds on to it while it needs it
    return true;
}

void FrameLayer::clearUndrawnPicture(QWidget *window)
{
    // Back to no background: later sizes must not show a tiled copy of an old picture.
    if (xcb_connection_t *connection = x11Connection()) {
        const uint32_t none = XCB_BACK_PIXMAP_NONE;
        xcb_change_window_attributes(connection, xcb_window_t(window->winId()), XCB_CW_BACK_PIXMAP, &none);
        xcb_flush(connection);
    }
}

} // namespace velnor::frame
