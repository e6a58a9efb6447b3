// The UTF-16 form of a text, as the pattern engine reads it, and the way back
// from engine positions (UTF-16 units) to byte offsets in the text.
//
// Characters are read exactly as the program's decoding (GbkToUtf16) reads
// them, from the same tables: a four-byte sequence is one character, else a
// lead byte 0x81..0xFE with the byte after it (a malformed pair included,
// which reads as "?"); every other byte, 0x80 (the euro sign) and 0xFF
// included, is a character of its own. A character is one UTF-16 unit, or a
// surrogate pair beyond the BMP; the units are always valid UTF-16, so the
// engine may skip its own check.
//
// An object is used on one thread. Its buffers are kept for the next object
// made on the same thread, up to a few megabytes, and freed when the thread
// ends. The loaders run several patterns over one page: the next object made
// for the same text on the same thread reuses the conversion instead of
// decoding the page again (the text is compared byte for byte, so a changed
// text is always converted anew).
#pragma once

#include "text/Text.h"

#include <cstdint>
#include <memory>

class WideSubject {
public:
    // Texts of 4 GiB or more are not supported (offsets are 32-bit); callers
    // check the size first.
    explicit WideSubject(const Text& text);
    ~WideSubject();
    WideSubject(const WideSubject&) = delete;
    WideSubject& operator=(const WideSubject&) = delete;

    const char16_t* units() const { return buffers_.units.get(); }
    size_t size() const { return size_; }

    // Byte offset in the text of the character at unit `unit` (0..size();
    // size() gives the text's length).
    uint32_t ByteOffset(size_t unit) const;

    // Every 32 units: the byte offset of the first, one bit per unit that
    // stands for two bytes or more, and one per unit that stands for four (a
    // BMP character of a four-byte sequence; each unit of a surrogate pair
    // stands for two of its bytes).
    struct Block {
        uint32_t byte;
        uint32_t wide;
        uint32_t fourByte;
    };
    struct Buffers {
        std::unique_ptr<char16_t[]> units;
        size_t unitCapacity = 0;
        std::unique_ptr<Block[]> blocks;
        size_t blockCapacity = 0;
    };

private:
    void convert(const Text& text);

    Buffers buffers_;
    size_t size_ = 0;
    Text source_;  // the text converted, kept with the buffers for the next object
};
