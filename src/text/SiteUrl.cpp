#include "text/SiteUrl.h"

namespace {

constexpr char kSecure[] = "https://";
constexpr size_t kSecureLength = sizeof(kSecure) - 1;

}  // namespace

bool SiteIsSecure(const Text& site)
{
    if (site.size() < kSecureLength)
        return false;
    for (size_t i = 0; i < kSecureLength; ++i) {
        const char c = site[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kSecure[i])
            return false;
    }
    return true;
}

Text SiteHostName(const Text& site)
{
    return SiteIsSecure(site) ? site.substr(kSecureLength) : site;
}

Text SiteBaseUrl(const Text& site)
{
    return (SiteIsSecure(site) ? kSecure : "http://") + SiteHostName(site);
}
