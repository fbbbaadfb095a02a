#pragma once

#include <QTextStream>

// Frames and frame time of one carousel move, and the sidebar's repaints while nothing moves.
void benchCarousel(QTextStream &out);
