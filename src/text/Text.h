// The program's text model and the text routines every part uses.
//
// A Text is a byte string in GB18030 (Gb18030.h), which is code page 936 (GBK)
// for every character 936 has; an absent text and an empty text are the same.
// Bytes are raw bodies (pages before decoding, images, torrent files).
// Positions are 1-based byte positions; a search that finds nothing gives -1.
// Searches, replacements and splits step over a multi-byte character as one
// unit: a four-byte sequence (lead byte 0x81..0xFE, 0x30..0x39, 0x81..0xFE,
// 0x30..0x39), else a lead byte with the byte after it. So a match never starts
// inside a character. 0x80 is the single-byte euro sign of code page 936, not
// a lead byte. Ignoring case folds only the ASCII letters.
//
// All routines here are pure functions, safe on any thread.
#pragma once

#include <string>
#include <vector>

using Text = std::string;
using Bytes = std::string;

// Byte length of the character that starts at 0-based offset `at`: 4 for a
// four-byte sequence, 2 for any other lead byte 0x81..0xFE that has a byte
// after it, else 1.
int CharLength(const Text& text, size_t at);

// Number of characters of the text, each counted as CharLength steps.
int TextCharCount(const Text& text);

// ASCII letter case only; every other byte stays as it is.
Text TextLower(const Text& text);
Text TextUpper(const Text& text);

// 1-based position of the first occurrence of `what` at or after `start`, or -1.
// An empty `what` is never found. `start` is taken to be the first byte of a
// character (a position an earlier search gave, or 1).
int TextFind(const Text& source, const Text& what, int start = 1, bool ignoreCase = false);

// Every occurrence of `find` replaced by `replacement`, scanning left to right
// without rescanning inserted text. An empty `find` changes nothing.
Text TextReplace(const Text& source, const Text& find, const Text& replacement, bool ignoreCase = false);

// Pieces between separators; empty pieces between separators are kept, an empty
// piece after a final separator is dropped, an empty text gives no pieces.
std::vector<Text> TextSplit(const Text& source, const Text& separator);

// Removes ASCII spaces and the full-width space (A1 A1) at both ends; nothing else.
Text TextTrim(const Text& text);

// Decimal value of the leading digits ("12ab" -> 12); no digits give 0.
int TextToInt(const Text& text);

// The part of `source` after the first `startMarker` and before the next
// `endMarker` after it; empty when either is missing. Case-sensitive. In both
// markers the quote marker "#引号" stands for one double quote.
Text TextBetween(const Text& source, const Text& startMarker, const Text& endMarker);

// The trimmed text after the first ":"; empty when there is none.
Text TextAfterColon(const Text& text);

// URL splitting as the request routine connects: the lower-cased host (a query
// right after the host stays part of it; a stray character before the scheme is
// skipped because the host is found after the first "http://"), the port (443 for
// "https" URLs without one, else 80), and the request target (path and query, "/"
// when none).
Text UrlHost(const Text& url, bool keepPort = false);
int UrlPort(const Text& url);
Text UrlPath(const Text& url);
