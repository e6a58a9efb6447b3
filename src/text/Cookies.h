// Cookie text: name=value items joined by "; ". The cookie state of a caller in
// cookie mode is one such text, merged with each response's cookies.
#pragma once

#include "text/Text.h"

#include <vector>

// Folds `receivedCookies` into `cookies`: received items first in their order,
// then old items whose names were not received (the first of several with one
// name), items ending in "=deleted" dropped, identical items kept once. Both
// arguments lose all spaces (ASCII and full-width) and are written back.
// Returns a copy of the new `cookies`.
Text MergeCookies(Text& cookies, Text& receivedCookies);

// The trimmed text before the first "=" (the whole item when there is none).
Text CookieName(const Text& item);

// True when some item of `items` has exactly the name `name`.
bool HasCookieName(const std::vector<Text>& items, const Text& name);

// `text` split at `separator` with repeated pieces removed (first occurrences kept).
Text DistinctItems(const Text& text, const Text& separator);

// 1-based index of the first item equal to `text`, or -1.
int IndexOfText(const std::vector<Text>& items, const Text& text);
