#include "frame_layer.h"

namespace velnor::frame {

bool FrameLayer::hasWindowManager()
{
    return true; // the platform's own window system maximises and restores
}

} // namespace velnor::frame
