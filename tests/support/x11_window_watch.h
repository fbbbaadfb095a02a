#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <cstring>
#include <string>

namespace velnor::testing {

// The next top-level window the display reports mapped that is wider than a stub; 0 when none maps
// while keepWaiting() holds. The caller selects SubstructureNotifyMask on the root window first.
template <typename KeepWaiting>
Window nextMappedWindow(Display *display, KeepWaiting keepWaiting)
{
    while (keepWaiting()) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify)
                continue;
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, event.xmap.window, &attributes) && attributes.width > 100)
                return event.xmap.window;
        }
        // Asleep until the display has more to say, waking now and then to ask keepWaiting() again.
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, 10);
    }
    return 0;
}

// The window's pixels as the display shows them now, 32 bits each; empty when it is not shown.
inline std::string windowPixels(Display *display, Window window, int *width = nullptr, int *height = nullptr)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return {};
    XImage *image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::string pixels;
    if (image->bits_per_pixel == 32)
        pixels.assign(image->data, size_t(image->bytes_per_line) * size_t(image->height));
    if (width)
        *width = image->width;
    if (height)
        *height = image->height;
    XDestroyImage(image);
    return pixels;
}

} // namespace velnor::testing
