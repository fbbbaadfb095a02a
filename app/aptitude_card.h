#pragma once

#include "MainScreens/catalogue_card.h"

#include <QString>

namespace velnor::app {

// One aptitude course of the catalogue; a tap on its view opens the course's topics. Each view of it
// keeps a state of its own, which holds nothing but draws the card's two fields.
class AptitudeCard final : public CatalogueCard
{
public:
    AptitudeCard(QString bannerImageUrl, QString courseName);

    const QString &bannerImageUrl() const { return m_bannerImageUrl; }
    const QString &courseName() const { return m_courseName; }

    QWidget *build(const AppServices &services) const override;
    bool rebind(QWidget *view, const AppServices &services) const override;

private:
    QString m_bannerImageUrl;
    QString m_courseName;
};

} // namespace velnor::app
