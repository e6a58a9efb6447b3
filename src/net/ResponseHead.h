// Reading the header block of an HTTP response from the raw bytes a server
// sent before the body: the lines of one or more blocks (a proxy's answer to a
// tunnel request, 1xx interim answers, the answer itself), any bytes at all.
//
// A block begins at every line that starts with "HTTP/" (so a later status
// line replaces a block still open) and ends at the first empty line after
// it; lines outside a block are ignored. Lines end at a line feed, with any
// carriage returns before it; a last piece without a line feed is no line.
//
// Pure function, any thread; the result owns its texts.
#pragma once

#include <string>
#include <string_view>

struct ResponseHead {
    bool complete = false;  // a block ended with its empty line; the fields below describe the last one
    std::string block;      // its lines, each ending in CRLF, then the empty line (CRLF)
    int status = 0;         // the digits after the status line's first space (up to 999); 0 without any
    std::string location;   // the value of its first "Location:" line (name in any letter case),
                            // without spaces and tabs around it; empty when there is none

    // The answer itself rather than an interim one.
    bool final() const { return status >= 200; }
};

// The last complete block of `bytes`; `complete` is false when none ended.
ResponseHead ParseResponseHead(std::string_view bytes);
