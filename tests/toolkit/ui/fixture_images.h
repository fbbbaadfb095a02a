#pragma once

#include <QImage>

namespace velnor::testing {

// A 4 x 2 picture: the left half red, the right half blue.
inline QImage twoColourImage()
{
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    for (int y = 0; y < 2; ++y)
        for (int x = 2; x < 4; ++x)
            image.setPixelColor(x, y, Qt::blue);
    return image;
}

} // namespace velnor::testing
