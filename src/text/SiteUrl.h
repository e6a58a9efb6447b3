// A site as the settings name it: "host[:port]" for plain http, or
// "https://host[:port]" for a site reached over TLS (the certificate checked).
// The one place where a site's scheme is read.
#pragma once

#include "text/Text.h"

// "http://host[:port]" or "https://host[:port]": what every address of the
// site starts with (no "/" at the end).
Text SiteBaseUrl(const Text& site);

// The site without its scheme: "host[:port]".
Text SiteHostName(const Text& site);

// Whether the site is reached over TLS.
bool SiteIsSecure(const Text& site);
