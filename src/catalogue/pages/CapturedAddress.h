// Addresses that the page patterns capture from attribute values. A pattern
// such as src=(.*?\.jpg)" takes the attribute's opening double quote into its
// capture when the page quotes the value; that quote is not part of the
// address. Left in, it would turn "https://..." into a text whose first five
// characters are not "https", which the request routine then sends as plain
// http to a host named after the scheme. Pure; safe on any thread.
#pragma once

#include "text/Text.h"

// `captured` without a double quote that stands right before "http://" or
// "https://" (scheme in any letter case); any other text comes back as it is.
Text CapturedAddress(const Text& captured);
