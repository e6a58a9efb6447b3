// Code page 936 (GBK) as Windows has it, served by ICU's "windows-936-2000"
// converter with its best-fit mappings, and the two lookup tables that the
// fast conversions of Encodings.cpp are built on.
//
// A character the code page cannot hold becomes "?" (ICU would silently drop
// default-ignorable code points such as U+200B, and maps U+FFE9..U+FFEC and
// U+FFEE to control bytes; both are "?" here, as on Windows).
//
// Every routine is safe on any thread: ICU converters are kept one per thread,
// the tables are built once on first use and read-only afterwards.
#pragma once

#include "text/Text.h"

#include <cstdint>
#include <string>

// GBK bytes of each UTF-16 code unit: a value below 0x100 is one byte, a larger
// value is a lead byte (high) and a trail byte (low). Lone surrogates are "?".
const uint16_t* Cp936EncodeTable();

// UTF-16 unit of each character: entries 0..255 for the single bytes (0x80 the
// euro sign), then 256 entries per lead byte 0x81..0xFE for every possible
// second byte, at 256 + (lead - 0x81) * 256 + trail. Unassigned or malformed
// pairs are "?".
const char16_t* Cp936DecodeTable();

// The converter itself, without tables: the reference the tables are built from
// and checked against.
Text IcuUtf16ToGbk(const std::u16string& text);
std::u16string IcuGbkToUtf16(const Text& text);

// UTF-8 to UTF-16 through ICU; each maximal malformed subsequence becomes one
// U+FFFD.
std::u16string IcuUtf8ToUtf16(const std::string& utf8);
std::string IcuUtf16ToUtf8(const std::u16string& text);
