// A site's scheme read from its setting: every address of the site starts
// with its base URL.
#include "text/SiteUrl.h"

#include <gtest/gtest.h>

namespace {

TEST(SiteUrlTest, BaseUrlAndHostOfASite)
{
    const struct {
        const char* site;
        const char* base;
        const char* host;
        bool secure;
    } cases[] = {
        {"www.example.com", "http://www.example.com", "www.example.com", false},
        {"127.0.0.1:8080", "http://127.0.0.1:8080", "127.0.0.1:8080", false},
        {"https://www.example.com", "https://www.example.com", "www.example.com", true},
        {"HTTPS://127.0.0.1:8443", "https://127.0.0.1:8443", "127.0.0.1:8443", true},
        {"https", "http://https", "https", false},
        {"", "http://", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.site);
        EXPECT_EQ(SiteBaseUrl(c.site), c.base);
        EXPECT_EQ(SiteHostName(c.site), c.host);
        EXPECT_EQ(SiteIsSecure(c.site), c.secure);
    }
}

}  // namespace
