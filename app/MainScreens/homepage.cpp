#include "homepage.h"

#include "Reusable_Widget/WindowsTitleBar.h"

#include <QVBoxLayout>

namespace velnor::app {

HomeScreen::HomeScreen(const AppServices &, QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(framedWithTitleBar(new QWidget));
}

} // namespace velnor::app
