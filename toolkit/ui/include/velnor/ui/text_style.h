#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace velnor::ui {

// Gives a text widget a size in pixels (0 keeps the inherited size), a weight and, when valid, a text
// colour.
void styleText(QWidget *widget, int pixelSize, QFont::Weight weight = QFont::Normal,
               const QColor &color = {});

// A plain-text label styled as styleText() does.
QLabel *textLabel(const QString &text, int pixelSize, QFont::Weight weight = QFont::Normal,
                  const QColor &color = {});

} // namespace velnor::ui
