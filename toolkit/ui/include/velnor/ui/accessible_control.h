#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

namespace velnor::ui {

// Shows a painted widget that reacts to a click to screen readers and UI automation as a control of
// the given role (a button, a link) with a name, whose press action clicks it.
void setAccessibleControl(QWidget *widget, QAccessible::Role role, const QString &name);

// Makes such a widget a Tab stop that Return, Enter and Space click. It draws its own focus mark.
void setKeyboardOperable(QWidget *widget);

// From now on Return and Enter click whichever button has the focus, as Space does, everywhere in
// the application. Safe to call more than once.
void letEnterClickButtons();

} // namespace velnor::ui
