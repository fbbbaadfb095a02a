#include "frame_layer.h"

namespace velnor::frame {

bool FrameLayer::hasWindowManager()
{
    return true; // the platform's own window system maximises and restores
}

bool FrameLayer::setUndrawnPicture(QWidget *, const QImage &)
{
    return false; // the platform shows nothing of a window before it has drawn
}

void FrameLayer::clearUndrawnPicture(QWidget *)
{}

} // namespace velnor::frame
