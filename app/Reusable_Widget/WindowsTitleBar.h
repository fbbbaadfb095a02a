#pragma once

#include "velnor/toolkit/caption_button.h"

#include <QWidget>

namespace velnor::app {

// The colours of the minimise, maximise and restore buttons, and of the close button.
const toolkit::WindowButtonColors &buttonColors();
const toolkit::WindowButtonColors &closeButtonColors();

// The three caption buttons. The middle one shows restore or maximise by the window's state when
// the buttons were (re)built.
class WindowButtons final : public QWidget
{
    Q_OBJECT
public:
    explicit WindowButtons(QWidget *parent = nullptr);

    void maximizeOrRestore();
    toolkit::CaptionButton *middleButton() const { return m_middle; }

private:
    void buildMiddleButton();

    toolkit::CaptionButton *m_middle = nullptr;
};

// The custom title bar: logo, product name, drag area and caption buttons.
class WindowTitleBar final : public QWidget
{
    Q_OBJECT
public:
    explicit WindowTitleBar(QWidget *parent = nullptr);
    WindowButtons *buttons() const { return m_buttons; }

private:
    WindowButtons *m_buttons;
};

// A screen's frame: the window border around a column of the title bar and the content.
QWidget *framedWithTitleBar(QWidget *content, bool border = true);

} // namespace velnor::app
