#pragma once

#include <velnor/localcloud/service.h>

#include <QSet>

#include <mutex>

namespace velnor::localcloud {

// The requests lately seen to make a large reply (the same method, path, query and body), so that
// while no room is left for large replies they are refused before the work of making them.
class LargeReplies final
{
public:
    static constexpr qsizetype remembered = 4096;

    void insert(const Request &request)
    {
        std::lock_guard lock(m_lock);
        if (m_keys.size() >= remembered)
            m_keys.clear(); // forgetting only costs making a reply once more
        m_keys.insert(key(request));
    }
    bool contains(const Request &request)
    {
        std::lock_guard lock(m_lock);
        return m_keys.contains(key(request));
    }

private:
    static size_t key(const Request &request)
    {
        return qHashMulti(0, request.method, request.path, request.query, request.body);
    }

    std::mutex m_lock;
    QSet<size_t> m_keys;
};

} // namespace velnor::localcloud
