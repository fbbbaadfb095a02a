#pragma once

#include <QString>

namespace velnor::app {

// The addresses the support page's link tiles open.
struct SupportLinks
{
    QString legalPages;   // the privacy policy and the terms
    QString website;      // the maker's web site
    QString storeListing; // the application's page in an app store
};

// The addresses compiled in; the build sets them (see the README).
inline SupportLinks supportLinks()
{
    return {QStringLiteral(VELNOR_LEGAL_PAGES_URL), QStringLiteral(VELNOR_WEBSITE_URL),
            QStringLiteral(VELNOR_STORE_LISTING_URL)};
}

} // namespace velnor::app
