#include "Support.h"

namespace velnor::app {

SupportPage::SupportPage(const AppServices &, QWidget *parent) : QWidget(parent)
{}

SupportPage::~SupportPage() = default;

} // namespace velnor::app
