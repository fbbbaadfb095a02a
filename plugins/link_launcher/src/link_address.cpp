/*
 * Accepts text only as a complete web or mail address. After strict parsing, http and https need a
 * host, and mailto needs a recipient and no host; any other scheme gives nothing.
 */
#include "link_address.h"

using namespace Qt::StringLiterals;

namespace velnor::plugins::link_launcher {

std::optional<QUrl> linkAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme();
    if (scheme == u"http"_s || scheme == u"https"_s) {
        if (url.host().isEmpty())
            return std::nullopt;
        return url;
    }
    if (scheme == u"mailto"_s) {
        if (url.path().isEmpty() || !url.host().isEmpty())
            return std::nullopt;
        return url;
    }
    return std::nullopt;
}

} // namespace velnor::plugins::link_launcher
