// A text subtitle's bytes made UTF-8, the encoding every player reads.
// Pure; safe on any thread.
#pragma once

#include <string>

struct SubtitleText {
    std::string bytes;  // what to write: UTF-8, or the original bytes
    std::string
        encoding;  // the encoding read: "GB18030", "BIG5", "UTF-16LE", "UTF-16BE", "UTF-8", "ASCII"; empty when unsure
    bool converted = false;  // `bytes` were made from another encoding
};

// Reads `original` (a text subtitle) and, when it is certainly GBK, GB18030,
// Big5 or UTF-16 (a byte-order mark, or what the detector names), converts it
// to UTF-8 without a byte-order mark. Bytes that are UTF-8 or ASCII already
// stay as they are. The original bytes are kept, unconverted, when the
// detector names no encoding or another one, or when a single byte does not
// read in the encoding named (then the guess was wrong). The work is linear in
// the input's size.
SubtitleText SubtitleToUtf8(const std::string& original);
