// What the command-line tests look for in output a site's text went into.
#pragma once

#include <string>

// True when `text` holds a character a terminal or a screen acts on rather
// than shows: C0 and C1 controls but tab and line feed (the output's own line
// structure), and DEL.
inline bool HoldsControls(const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F ||
            (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F))
            return true;
    }
    return false;
}
