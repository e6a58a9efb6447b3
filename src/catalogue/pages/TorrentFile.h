// Telling a torrent file from anything else the download form may answer: an
// empty body (a failed request), an HTML error page, any other text. Pure;
// safe on any thread.
#pragma once

#include "web/Text.h"

// True when `bytes` decode as bencode into a dictionary that holds an "info"
// dictionary, as every torrent file does. Bytes of any size or content are safe
// to pass; the decoder's depth and size limits apply.
bool IsTorrentFile(const Bytes& bytes);
