// Pages in the character set they declare: the text of a page body whose
// meta tag names a character set, as the program's GBK text.
//
// Pure functions; any thread (ICU converters are opened per call).
#pragma once

#include "text/Text.h"

#include <string>

// Decodes `body` from the character set named `charset` (a label as HTML
// meta tags write it, any letter case: "utf-8", "big5", "gb18030",
// "shift_jis", "euc-kr", "iso-8859-1", "windows-1252" and every other name or
// alias ICU knows) into GBK text. Labels are read as browsers read them:
// "gb2312" and "gbk" name code page 936, "euc-kr" its Windows superset, and
// "iso-8859-1", "latin1" and "ascii" windows-1252. Malformed input becomes
// U+FFFD, and a character GBK cannot hold "?", as in Utf16ToGbk.
// Returns false, leaving `text` untouched, for a name no converter knows.
bool DecodeCharset(const Bytes& body, const std::string& charset, Text& text);
