#pragma once

#include <QtGlobal>

#include <memory>

namespace velnor::app {

// Numbers a page's builds so that only the newest one shows its outcome. Each build holds a ticket;
// the ticket goes stale when a newer build starts or when the page (which owns this) is gone, so a late
// result of an earlier keystroke, or one that arrives after the page was popped, is dropped.
class LatestBuild final
{
public:
    class Ticket final
    {
    public:
        // Whether this is still the newest build of a page that still stands.
        bool isLatest() const;

    private:
        friend class LatestBuild;
        Ticket(std::weak_ptr<const quint64> newest, quint64 build)
            : m_newest(std::move(newest)), m_build(build)
        {}

        std::weak_ptr<const quint64> m_newest;
        quint64 m_build;
    };

    // Starts a build: every earlier ticket is stale from now on.
    Ticket next();

private:
    std::shared_ptr<quint64> m_newest = std::make_shared<quint64>(0);
};

} // namespace velnor::app
