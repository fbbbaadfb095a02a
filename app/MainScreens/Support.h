#pragma once

#include "services.h"
#include "support_links.h"

#include <QWidget>

#include <chrono>
#include <memory>

namespace velnor::app {

class SupportPageState;

// The local date and time as ISO-8601 text without a zone, as grievances store it: milliseconds
// always, then the microseconds only when they are not zero ("2024-03-05T07:08:09.012345").
QString grievanceDate(std::chrono::system_clock::time_point when);

// The home screen's Support pane: a grievance form that adds to `Grievances`, and four link tiles
// that open the maker's pages with the system's handler.
class SupportPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SupportPage)
public:
    explicit SupportPage(const AppServices &services, QWidget *parent = nullptr);
    SupportPage(const AppServices &services, const SupportLinks &links, QWidget *parent = nullptr);
    ~SupportPage() override;

    // A grievance is being written.
    bool isSubmitting() const;

private:
    std::unique_ptr<SupportPageState> m_state;
};

} // namespace velnor::app
