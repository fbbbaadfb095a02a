#pragma once

class QToolButton;
class QWidget;

namespace velnor::app {

// The standard back arrow, black: a tap pops `page` off the navigator that holds it.
QToolButton *buildBackArrowButton(QWidget *page);

} // namespace velnor::app
