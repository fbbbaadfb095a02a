#include "RegisterPage.h"

#include "account_screen_frame.h"

#include <QVBoxLayout>

namespace velnor::app {

RegisterPage::RegisterPage(const AppServices &, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AccountScreenFrame(new QWidget));
}

RegisterPage::~RegisterPage() = default;

} // namespace velnor::app
