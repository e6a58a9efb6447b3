// What a torrent's title says about the file: resolution, source, video codec,
// HDR and size, read from the names release groups give their files, such as
// "雾港来信.Letters.from.the.Foggy.Harbor.2019.2160p.WEB-DL.HDR.x264 [15.19GB]".
//
// A pure function over the title as the site writes it (GBK); any thread. Only
// ASCII words count: the bytes of a double- or four-byte character separate
// words and never take part in one. A trait the title does not name stays
// empty. Work is linear in the title's length.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct TorrentTraits {
    std::string resolution;  // "2160p", "1080p", "1080i", "720p", "576p", "480p"
    std::string source;      // "REMUX", "BluRay", "BDRip", "WEB-DL", "WEBRip", "HDTV", "DVDRip", ...
    std::string videoCodec;  // "H.264", "H.265", "AV1"
    std::string hdr;         // "Dolby Vision", "HDR10+", "HDR10", "HDR", "HLG"; both as "Dolby Vision, HDR10"
    std::optional<uint64_t> sizeBytes;  // the last size the title names ("15.19GB", "700 MB"), 1 GB = 1024 MB
};

TorrentTraits ReadTorrentTraits(std::string_view title);

// A size as a person reads it: "15.19 GB", "700.00 MB", "512 B"; 1 KB = 1024 B.
std::string FormatSize(uint64_t bytes);
