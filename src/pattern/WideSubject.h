// The UTF-16 form of a GBK text, as the pattern engine reads it, with the GBK
// byte offset of every UTF-16 unit so that engine positions map back to the
// original bytes. Characters are read as the program's GBK decoding reads
// them: a lead byte 0x81..0xFE with the byte after it is one double-byte
// character (a malformed pair included), every other byte (0x80, the euro sign,
// and 0xFF included) is a character of its own. Should the decoding give other
// than one unit per such character, the text is decoded piece by piece so that
// every unit still maps to the bytes it came from.
//
// Pure functions, safe on any thread.
#pragma once

#include "web/Text.h"

#include <cstdint>
#include <string>
#include <vector>

struct WideSubject {
    // Always valid UTF-16 (a lone surrogate, which only bad input could give,
    // is replaced by U+FFFD), so the engine may skip its own check.
    std::u16string units;
    // units.size() + 1 entries: the byte offset of the character that holds
    // each unit, then the byte length of the text.
    std::vector<uint32_t> byteOffset;
};

// Byte length of the GBK character at `at` (1 or 2), by the rule above.
size_t GbkCharLength(const Text& text, size_t at);

// Texts of 4 GiB or more are not supported (the offsets are 32-bit); callers
// check the size first.
WideSubject MakeWideSubject(const Text& text);
