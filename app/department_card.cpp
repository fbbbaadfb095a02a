#include "department_card.h"

#include "MainScreens/card_view.h"
#include "RedirectedPages/subject.h"

#include "velnor/ui/navigator.h"

namespace velnor::app {

DepartmentCard::DepartmentCard(QString bannerImageUrl, QString deptName)
    : m_bannerImageUrl(std::move(bannerImageUrl)), m_deptName(std::move(deptName))
{}

QWidget *DepartmentCard::build(const AppServices &services) const
{
    CardView::Look look;
    look.outline = CardView::Outline::Border;
    look.nameSize = 14;
    look.nameAlignment = CardView::NameAlignment::CentredWhenWrapped;
    const QString name = m_deptName;
    return new CardView(services, m_bannerImageUrl, m_deptName, look, [services, name](QWidget *view) {
        if (auto *navigator = ui::Navigator::of(view))
            navigator->push(ui::Route::page([services, name] { return new SubjectPage(services, name); }));
    });
}

} // namespace velnor::app
