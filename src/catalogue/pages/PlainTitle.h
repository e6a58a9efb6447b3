// A film or subtitle title as a person reads it, from the text a site shows in
// its lists. Pure; safe on any thread.
#pragma once

#include "web/Text.h"

// `siteTitle` is GBK text that may carry the site's markup, such as
// `<font color="#CC0000">片名</font>` on the home page. The result:
//  - every tag removed: "<" followed by a letter, "/", "!" or "?", up to the
//    next ">" outside quoted attribute values; a "<" that starts no tag, or a
//    tag that never closes, stays as text;
//  - then the entities decoded: "&amp;", "&lt;", "&gt;", "&quot;", "&apos;",
//    "&nbsp;" (a plain space) and a few more named ones, and numeric ones
//    ("&#26143;", "&#x661F;"); a character GBK lacks becomes "?"; anything
//    else that starts with "&" stays as it is;
//  - tabs, line breaks and other control characters turned into spaces, and
//    the ends trimmed (ASCII and full-width spaces).
// A title without markup comes back trimmed and otherwise unchanged.
Text PlainTitle(const Text& siteTitle);

// The name a save dialog proposes for a title: its PlainTitle with each path
// separator ("/" or "\") replaced by "_", so the name never leaves the folder.
Text FileNameOfTitle(const Text& siteTitle);
