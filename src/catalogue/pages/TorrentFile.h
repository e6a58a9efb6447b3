// Telling a torrent file from anything else the download form may answer: an
// empty body (a failed request), an HTML error page, any other text. Pure;
// safe on any thread.
#pragma once

#include "text/Text.h"

// True when `bytes` decode as bencode into a dictionary whose "info" dictionary
// describes a torrent a client accepts (files, piece length and piece hashes
// that agree). Bytes of any size or content are safe to pass; the decoder's
// depth and size limits apply.
bool IsTorrentFile(const Bytes& bytes);
