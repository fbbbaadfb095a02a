#pragma once

#include <QTextStream>

// The dashboard over a large catalogue on the embedded local service: open to painted, settled frame
// beside its reads alone, and its memory beside the cards' own data.
void benchDashboard(QTextStream &out);
