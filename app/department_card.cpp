#include "department_card.h"

#include "MainScreens/card_view.h"
#include "RedirectedPages/subject.h"

#include "velnor/ui/navigator.h"

#include <typeinfo>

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
            navigator->push(ui::Route::page([services, name] { return new SubjectPage(services, name); }));
    };
}

} // namespace

DepartmentCard::DepartmentCard(QString bannerImageUrl, QString deptName)
    : m_bannerImageUrl(std::move(bannerImageUrl)), m_deptName(std::move(deptName))
{}

QWidget *DepartmentCard::build(const AppServices &services) const
{
    return new CardView(services, m_bannerImageUrl, m_deptName, departmentLook(),
                        openSubjects(services, m_deptName));
}

bool DepartmentCard::rebind(QWidget *view, const AppServices &services) const
{
    // A department's view is a plain card view; another kind's may hold more.
    auto *card = qobject_cast<CardView *>(view);
    if (!card || typeid(*card) != typeid(CardView))
        return false;
    card->setContent(m_bannerImageUrl, m_deptName, departmentLook(), openSubjects(services, m_deptName));
    return true;
}

} // namespace velnor::app
