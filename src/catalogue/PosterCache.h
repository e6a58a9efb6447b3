// Posters kept on disk between runs, so that reopening a film shows its poster
// without a request. Keyed by the poster's address; bounded in size (the
// oldest entries go first).
//
// An entry holds its address and its length next to the image, and a read
// checks both: a damaged, truncated or foreign file is never handed out as a
// poster (it counts as missing and is removed). Entries are written whole
// (a temporary file renamed into place), so a crash never leaves half an image.
//
// Any thread; several instances over one folder may be used at once (the
// worst case is a poster fetched twice).
#pragma once

#include "text/Text.h"

#include <cstdint>
#include <string>

class PosterCache {
public:
    // `folder` is created when missing; an empty folder disables the cache.
    explicit PosterCache(std::string folder, std::uint64_t maxBytes = std::uint64_t(64) << 20);

    // The stored image for `url`; empty when there is none.
    Bytes find(const Text& url) const;
    // Stores `image` for `url` (nothing for an empty image), then removes the
    // oldest entries while the folder holds more than maxBytes.
    void store(const Text& url, const Bytes& image) const;

private:
    std::string pathFor(const Text& url) const;
    void trim() const;

    std::string folder_;
    std::uint64_t maxBytes_;
};
