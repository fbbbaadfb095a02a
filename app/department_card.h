#pragma once

#include "MainScreens/catalogue_card.h"

#include <QString>

namespace velnor::app {

// One engineering department of the catalogue; a tap on its view opens the department's subjects.
class DepartmentCard final : public CatalogueCard
{
public:
    DepartmentCard(QString bannerImageUrl, QString deptName);

    const QString &bannerImageUrl() const { return m_bannerImageUrl; }
    const QString &deptName() const { return m_deptName; }

    QWidget *build(const AppServices &services) const override;
    bool rebind(QWidget *view, const AppServices &services) const override;

private:
    QString m_bannerImageUrl;
    QString m_deptName;
};

} // namespace velnor::app
