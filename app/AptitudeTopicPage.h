#pragma once

#include "RedirectedPages/catalogue_search_page.h"
#include "services.h"

namespace velnor::app {

// The topics of one aptitude course as a searchable list of topic cards, without the title bar.
// Every build (the first one and one per change of the search text) runs getAptitudeTopics again.
class AptitudeTopicPage final : public CatalogueSearchPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AptitudeTopicPage)
public:
    AptitudeTopicPage(const AppServices &services, QString courseName, QWidget *parent = nullptr);
    ~AptitudeTopicPage() override;

    const QString &courseName() const { return m_courseName; }

private:
    QString m_courseName;
};

} // namespace velnor::app
