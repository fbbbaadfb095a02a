/*
 * A ticket is current while the shared counter still exists and still holds the number the ticket
 * took in next().
 */
#include "latest_build.h"

namespace velnor::app {

bool LatestBuild::Ticket::isLatest() const
{
    const std::shared_ptr<const quint64> newest = m_newest.lock();
    return newest && *newest == m_build;
}

LatestBuild::Ticket LatestBuild::next()
{
    return Ticket(m_newest, ++*m_newest);
}

} // namespace velnor::app
