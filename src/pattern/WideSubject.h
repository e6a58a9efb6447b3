// The UTF-16 form of a GBK text, as the pattern engine reads it, and the way
// back from engine positions (UTF-16 units) to byte offsets in the GBK text.
//
// Characters are read exactly as the program's GBK decoding (GbkToUtf16) reads
// them, from the same code-page table: a lead byte 0x81..0xFE with the byte
// after it is one double-byte character (a malformed pair included, which reads
// as "?"); every other byte, 0x80 (the euro sign) and 0xFF included, is a
// character of its own. Every character is exactly one UTF-16 unit, and the
// units are always valid UTF-16 (no surrogates at all), so the engine may skip
// its own check.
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

    // Every 32 units: the byte offset of the first, and one bit per unit that
    // is a double-byte character.
    struct Block {
        uint32_t byte;
        uint32_t doubleByte;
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

// Byte length of the GBK character at `at` (1 or 2), by the rule above.
inline size_t GbkCharLength(const Text& text, size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    return lead >= 0x81 && lead <= 0xFE && at + 1 < text.size() ? 2 : 1;
}
