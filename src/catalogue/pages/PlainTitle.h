// A film or subtitle title as a person reads it, from the text a site shows in
// its lists. Pure; safe on any thread.
#pragma once

#include "text/Text.h"

#include <string>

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

// The name a save dialog proposes for a title: its PlainTitle made a safe file
// name (SafeFileName) that ends in "." + `extension` (ASCII, such as
// "torrent"); empty when nothing of the title is left to name a file by.
Text FileNameOfTitle(const Text& siteTitle, const std::string& extension);

// A file name made of any text a site sends, that can be saved and copied
// anywhere:
//  - each path separator and each character Windows disks refuse in names
//    ('/', '\', '<', '>', ':', '"', '|', '?', '*') becomes "_"; control
//    characters (C0, DEL, C1, line and paragraph separators) become spaces;
//    bidirectional controls are removed, so the name reads as it is;
//  - dots, dashes, tildes and spaces at the start are removed (no hidden
//    file, no name a command reads as an option, no "~user" folder), dots and
//    spaces at the end too;
//  - a name Windows reserves for a device (CON, PRN, AUX, NUL, COM1-9,
//    LPT1-9, whatever follows its first dot) gets a leading "_";
//  - the name always ends in "." + `extension` (a title that already ends so
//    keeps one), and is cut at a character boundary so that it holds at most
//    255 bytes in UTF-8, the extension kept.
// Empty when the title leaves no name. UTF-16 in and out; pure.
std::u16string SafeFileName(const std::u16string& title, const std::u16string& extension);
