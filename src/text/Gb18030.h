// The program's code page: GB18030, served by ICU's "gb18030" converter, and
// the lookup tables that the fast conversions of Encodings.cpp are built on.
//
// GB18030 is byte for byte code page 936 (GBK) for every character 936 has:
// ASCII is one byte, a Chinese character a lead byte 0x81..0xFE and a trail
// byte. Every other character is a four-byte sequence (lead 0x81..0xFE, then
// 0x30..0x39, 0x81..0xFE, 0x30..0x39), so nothing is lost. Two choices keep
// the old code page's bytes where GB18030 differs:
// - the euro sign is the single byte 0x80, as in 936 (GB18030's A2 E3 reads
//   as the euro sign too);
// - 936's best-fit replacements (É as é, ¥ as ￥) are gone: a character 936
//   only approximated has its own four-byte sequence now.
// Two-byte codes that 936 gave to private-use characters and GB18030 to real
// ones (A8 BC is ḿ) read as GB18030 has them; the private-use characters get
// four-byte sequences.
//
// Only a lone surrogate (which no valid UTF-16 holds) cannot be written; it
// becomes "?". Malformed bytes read as "?".
//
// Every routine is safe on any thread: ICU converters are kept one per thread,
// the tables are built once on first use and read-only afterwards.
#pragma once

#include "text/Text.h"

#include <cstdint>
#include <string>

// Encode-table value of a character that needs four bytes (FourByteSequence).
constexpr uint16_t kFourByteMark = 0xFFFF;

// The bytes of each UTF-16 code unit: a value below 0x100 is one byte,
// kFourByteMark a four-byte sequence, any other value a lead byte (high) and a
// trail byte (low). Lone surrogates are "?".
const uint16_t* TextEncodeTable();

// UTF-16 unit of each one- or two-byte character: entries 0..255 for the
// single bytes (0x80 the euro sign), then 256 entries per lead byte 0x81..0xFE
// for every possible second byte, at 256 + (lead - 0x81) * 256 + trail.
// Unassigned or malformed pairs are "?".
const char16_t* TextDecodeTable();

// Writes the four-byte sequence of `codePoint` (a character without a one- or
// two-byte form, U+0080..U+10FFFF, no surrogate) to `out`.
void FourByteSequence(char32_t codePoint, unsigned char out[4]);

// Whether a four-byte sequence starts at `s` (at least four bytes readable).
inline bool IsFourByteSequence(const unsigned char* s)
{
    return s[0] >= 0x81 && s[0] <= 0xFE && s[1] >= 0x30 && s[1] <= 0x39 && s[2] >= 0x81 && s[2] <= 0xFE &&
           s[3] >= 0x30 && s[3] <= 0x39;
}

// The character of a four-byte sequence; "?" when GB18030 assigns none.
char32_t FourByteCharacter(const unsigned char* s);

// The converter itself, without tables: the reference the tables are built from
// and checked against. Malformed or unassigned input reads as "?".
Text IcuUtf16ToGbk(const std::u16string& text);
std::u16string IcuGbkToUtf16(const Text& text);

// UTF-8 to UTF-16 through ICU; each maximal malformed subsequence becomes one
// U+FFFD.
std::u16string IcuUtf8ToUtf16(const std::string& utf8);
std::string IcuUtf16ToUtf8(const std::u16string& text);
