// A page body in UTF-16, made once from its UTF-8 bytes: the loaders match
// every pattern of a page over it (RegexObject::create) and turn only what the
// patterns capture into the program's text.
//
// It reads the body exactly as Utf8ToAnsi does, so a text made from it equals
// the same stretch of Utf8ToAnsi(body): the body ends at its first zero byte,
// and each maximal malformed UTF-8 subsequence reads as one "?". The units are
// always valid UTF-16 (a character beyond the BMP is a surrogate pair).
//
// Immutable once made; any thread may read it. Its buffer is kept for the
// next page made on the thread that frees it, up to a few megabytes.
#pragma once

#include "text/Text.h"

#include <cstddef>
#include <memory>

class WidePage {
public:
    explicit WidePage(const Bytes& utf8Body);
    ~WidePage();
    WidePage(const WidePage&) = delete;
    WidePage& operator=(const WidePage&) = delete;

    const char16_t* units() const { return buffer_.units.get(); }
    size_t size() const { return size_; }

    // The program's text of the units from `start` to `end` (end excluded;
    // both at character boundaries).
    Text TextOf(size_t start, size_t end) const;

    // Byte length of the text of the units before `unit`: a walk over them.
    size_t ByteOffset(size_t unit) const;

    struct Buffer {
        std::unique_ptr<char16_t[]> units;
        size_t capacity = 0;
    };

private:
    Buffer buffer_;
    size_t size_ = 0;
};

// The block steps of the decoder: the processor's best, ASCII alone, ASCII or
// Chinese text in blocks of sixteen bytes (SSSE3), any mixture of one- to
// three-byte characters in blocks of 32 bytes (AVX2) or 64 bytes (AVX-512, and
// with VBMI2 fewer steps to pack the units).
enum class WidePageBlocks { Best, Ascii, Ssse3, Avx2, Avx512, Avx512Vbmi2 };

// Tests only: pages made afterwards are decoded with `blocks`. False, and
// nothing changed, when this processor cannot run them. Program-wide.
bool SetWidePageBlocksForTests(WidePageBlocks blocks);
