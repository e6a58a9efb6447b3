// Conversions between the program's texts (GB18030, Gb18030.h), UTF-8 and
// UTF-16, and the small text clean-ups that go with them. Every conversion of a
// valid text is lossless; malformed input and lone surrogates become "?".
// All routines are pure. (The "Gbk" in the names is the code page's two-byte
// core, which it is byte for byte.)
#pragma once

#include "text/Text.h"

#include <cstdint>
#include <string>

// A UTF-8 page body as text. Empty bytes give the empty text; each maximal
// malformed UTF-8 subsequence becomes one "?"; a zero byte ends the text.
Text Utf8ToAnsi(const Bytes& body);

// The UTF-8 form of a text, held as a text.
Text AnsiToUtf8(const Text& text);

// UTF-16 (little-endian bytes, two per unit) of a multi-byte text in `codePage`
// (65001 UTF-8; 0, 936 and 54936 the program's code page, GB18030),
// terminating zero unit included.
Bytes TextToWide(const Text& text, int codePage = 65001);

// The multi-byte text in `codePage` of UTF-16 bytes that end in a zero unit, up
// to the terminator.
Text WideToText(const Bytes& wide, int codePage = 0);

// Percent-encoding for a query string: with `toUtf8` the UTF-8 form of the text
// is encoded; with `keepUnreserved` letters, digits, "-" and "." stay as they are.
// Every other byte is "%" and two upper-case hex digits (space is %20).
Text UrlEncode(const Text& text, bool keepUnreserved = false, bool toUtf8 = false);

// Up to five find-and-replace pairs applied in order, each from `start`
// (1-based; 0 means 1) on, at most `count` times (0 or less, kReplaceAll: every
// occurrence), ignoring ASCII case unless `caseSensitive`. A pair with an
// empty search text changes nothing.
constexpr int kReplaceAll = 0;
Text ReplaceMany(const Text& text, int count, int start, bool caseSensitive, const Text& find1, const Text& replace1,
                 const Text& find2 = {}, const Text& replace2 = {}, const Text& find3 = {}, const Text& replace3 = {},
                 const Text& find4 = {}, const Text& replace4 = {}, const Text& find5 = {}, const Text& replace5 = {});

// The two borders of the program: its texts to and from UTF-16 (for the window
// toolkit and the pattern engine) and UTF-8 (for the command-line tool, tests
// and sources written in UTF-8). GbkToUtf16 turns each character of the text
// (see CharLength) into one UTF-16 unit, or a surrogate pair for a character
// beyond the BMP; a malformed or unassigned character is one "?".
std::u16string GbkToUtf16(const Text& text);
Text Utf16ToGbk(const std::u16string& text);
Text Utf16ToGbk(const char16_t* units, size_t count);
std::string GbkToUtf8(const Text& text);
Text Utf8ToGbk(const std::string& utf8);

// One Unicode code point appended to `out` as UTF-8; a surrogate or a value
// beyond U+10FFFF becomes U+FFFD.
void AppendUtf8(std::string& out, uint32_t codePoint);
