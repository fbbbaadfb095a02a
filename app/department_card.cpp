/*
 * Builds and rebinds the views of departments. Each view is a bordered CardView of kind Department
 * whose name, size 14, is centred when it wraps, and a tap pushes that department's subject page.
 */
#include "department_card.h"

#include "MainScreens/card_view.h"
#include "routes.h"

#include "velnor/ui/navigator.h"

namespace velnor::app {

namespace {

CardView::Look departmentLook()
{
    CardView::Look look;
    look.outline = CardView::Outline::Border;
    look.nameSize = 14;
    look.nameAlignment = CardView::NameAlignment::CentredWhenWrapped;
    return look;
}

CardView::TapAction openSubjects(const AppServices &services, const QString &name)
{
    return [services, name](QWidget *view) {
        if (auto *navigator = ui::Navigator::of(view))
            navigator->push(ui::Route::page(routes::subjectPage(services, name)));
    };
}

} // namespace

DepartmentCard::DepartmentCard(QString bannerImageUrl, QString deptName)
    : m_bannerImageUrl(std::move(bannerImageUrl)), m_deptName(std::move(deptName))
{}

QWidget *DepartmentCard::build(const AppServices &services) const
{
    // A plain CardView is used here, so its Kind is the only thing rebind can use to tell it apart
    // from other cards' views.
    return new CardView(CardView::Kind::Department, services, m_bannerImageUrl, m_deptName, departmentLook(),
                        openSubjects(services, m_deptName));
}

bool DepartmentCard::rebind(QWidget *view, const AppServices &services) const
{
    auto *card = qobject_cast<CardView *>(view);
    // A view of another kind, such as an aptitude card's Course view, is refused with false.
    if (!card || card->kind() != CardView::Kind::Department)
        return false;
    // The tap action is rebuilt with this card's name, so a reused view opens this department, not
    // the one it showed before.
    card->setContent(m_bannerImageUrl, m_deptName, departmentLook(), openSubjects(services, m_deptName));
    return true;
}

} // namespace velnor::app
